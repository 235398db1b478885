// An engine time shown as "hh:mm:ss.mmm" in the chapter sheet's time field, and a typed text
// turned back into an engine time. Bindings find it by its class name.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/ValueTransformer.h"

class FFMovieTime2PlayTimeMsStringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(FFMovieTime2PlayTimeMsStringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Int; }
    bool allowsReverseTransformation() const override { return true; }
    // The value's 64-bit engine time as time text.
    pf::Value transformedValue(const pf::Value& value) const override;
    // "h:m:s", "m:s" or "s", each field its leading number (fractions allowed, none gives 0);
    // any other number of fields gives 0.
    static double stringToSecond(const QString& text);
    // The engine time trunc(stringToSecond × time base), as a 64-bit number.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;

    // The time text: the seconds go through single precision, so 2.3 s reads 00:00:02.299.
    static QString timeText(fftime time);
};
