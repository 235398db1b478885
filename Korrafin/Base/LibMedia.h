// Language display names and a small timing aid of the media engine. No instances.
#pragma once

#include <QString>

#include <functional>

class LibMedia {
public:
    LibMedia() = delete;

    // The display name of a language code in the current locale; English when the code is
    // unknown.
    static QString displayStringForLanguage(const QString& code);
    // Runs the block and logs process-wide timing statistics at most every 5 seconds.
    // Not thread-safe: a diagnostic aid.
    static void timeProfileBlock(const std::function<void()>& block);
};
