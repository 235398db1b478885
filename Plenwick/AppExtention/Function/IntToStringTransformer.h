// A whole number shown as a text. Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class IntToStringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(IntToStringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    bool allowsReverseTransformation() const override { return true; }
    // "%d" of the integer value.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The text's leading integer.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
