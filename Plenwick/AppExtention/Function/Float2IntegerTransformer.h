// A number shown without its fraction. Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class Float2IntegerTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Float2IntegerTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Int; }
    bool allowsReverseTransformation() const override { return true; }
    // The integer part of the number.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The integer value, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
