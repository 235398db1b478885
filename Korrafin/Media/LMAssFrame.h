// One decoded text subtitle event in ASS form.
#pragma once

#include "Core/Object.h"

#include <QString>

class LMAssFrame : public pf::Object {
    PF_OBJECT_NO_KEYS(LMAssFrame, pf::Object)

public:
    // The event line as the decoder gives it:
    // "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text".
    QString ass;
    int64_t pts = 0;                 // microseconds
    uint32_t start_display_time = 0; // milliseconds after pts
    uint32_t end_display_time = 0;   // milliseconds after pts
    QString event_format;
    int32_t text_index = 0;

    QString assString() const { return ass; }
    // The Text field without override blocks, "\N" turned into line feeds.
    QString dialogString() const;

    // The text after the index-th comma (1-based) of text, or an empty text when there are
    // fewer commas.
    static QString findAssTextString(const QString& text, int index);
    static QString findAssTextString(const QString& text, qsizetype from, int index);
    static QString removeBraceFromTextString(const QString& text);
};
