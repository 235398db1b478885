// A number shown as a text with one decimal. Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class Float2StringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Float2StringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    bool allowsReverseTransformation() const override { return true; }
    // "%.1f" of the number.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The text's leading number, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
