// Seconds shown as "hh:mm:ss". Bindings find it by its class name; it keeps no state and has no
// way back.
#pragma once

#include "Core/ValueTransformer.h"

class Time2TimeStringTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(Time2TimeStringTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::String; }
    // Whole seconds as hours, minutes and seconds of at least two digits each; negative and
    // not-a-number seconds are 0.
    pf::Value transformedValue(const pf::Value& value) const override;
};
