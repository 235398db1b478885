// Seconds shown as a text such as "2.5S". Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class FloatSecondStringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(FloatSecondStringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    bool allowsReverseTransformation() const override { return true; }
    // "%.1fS" of the seconds.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The text's leading number, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
