// Engine time to seconds and back, for bindings. It keeps no state; bindings find it by its
// class name.
#pragma once

#include "Core/ValueTransformer.h"

class Double2LMFFTimeTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Double2LMFFTimeTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Double; }
    bool allowsReverseTransformation() const override { return true; }
    // A number read as engine time: the same time in seconds.
    pf::Value transformedValue(const pf::Value& value) const override;
    // A number of seconds: the engine time, truncated toward zero.
    pf::Value reverseTransformedValue(const pf::Value& value) const override;
};
