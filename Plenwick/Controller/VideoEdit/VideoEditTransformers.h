// The value transformers of the video sheet's fields. Bindings find them by class name; they
// keep no state.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/ValueTransformer.h"

// An engine time as "hh:mm:ss" (whole seconds), and "h:m:s" typed back into an engine time.
class FFMovieTime2PlayTimeStringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(FFMovieTime2PlayTimeStringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Int; }
    bool allowsReverseTransformation() const override { return true; }
    pf::Value transformedValue(const pf::Value& value) const override;
    // Exactly three fields, each its leading integer (none reads 0); anything else gives 0.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;

    static QString timeText(fftime time);
    static fftime timeOfText(const QString& text);
};

// A number with two decimals.
class Float2_2StringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Float2_2StringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Float; }
    bool allowsReverseTransformation() const override { return true; }
    pf::Value transformedValue(const pf::Value& value) const override;
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};

// A percentage of size (100 = unchanged) as a scale offset: (x − 100) / 100, and back.
class FontSizeScaleToPercentValueTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(FontSizeScaleToPercentValueTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Float; }
    bool allowsReverseTransformation() const override { return true; }
    pf::Value transformedValue(const pf::Value& value) const override;
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
