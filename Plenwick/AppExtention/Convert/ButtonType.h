// The kind of a template button, read from the end of its name: play, previous ("pre") or
// next. A user's own button picture keeps its own kind instead.
#pragma once

#include <cstdint>
#include <memory>

class DVDLibraryButtonResource;

class ButtonType {
public:
    ButtonType() = delete;

    // Each false for nil.
    static bool isPlay(const std::shared_ptr<DVDLibraryButtonResource>& button);
    static bool isPrev(const std::shared_ptr<DVDLibraryButtonResource>& button);
    static bool isNext(const std::shared_ptr<DVDLibraryButtonResource>& button);
    // 11 play, 12 previous, 13 anything else; a CustomButtonImageResource answers its own
    // type (1, 2 or other); 0 for nil.
    static int64_t type(const std::shared_ptr<DVDLibraryButtonResource>& button);
};
