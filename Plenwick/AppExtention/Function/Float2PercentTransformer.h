// A fraction shown as a text such as "50%". Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class Float2PercentTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Float2PercentTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    bool allowsReverseTransformation() const override { return true; }
    // "%d%%" of the integer part of the fraction times 100.
    pf::Value transformedValue(const pf::Value& value) const override;
    // The text's leading number times 0.01, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
