// A fraction shown as a whole percentage on a slider or field. Bindings find it by its class name; it keeps no state.
#pragma once

#include "Core/ValueTransformer.h"

class Int2PercentTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Int2PercentTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Int; }
    bool allowsReverseTransformation() const override { return true; }
    // A fraction: the integer part of its single-precision product with 100 (0.255 gives 25).
    pf::Value transformedValue(const pf::Value& value) const override;
    // A percentage: its integer value times 0.01, in single precision.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
