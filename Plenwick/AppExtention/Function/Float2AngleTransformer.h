// An angle in degrees shown as a text such as "45°". Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class Float2AngleTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Float2AngleTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    bool allowsReverseTransformation() const override { return true; }
    // "%d°" of the integer part of the angle.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The text's leading number, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
