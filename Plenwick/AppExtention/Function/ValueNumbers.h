// Numbers read from the values bindings hand the transformers, as the platform's numeric
// accessors read them: a number as it is, a text by its leading number in the C locale
// ("45°" is 45, "2.5S" is 2.5), anything else 0.
#pragma once

#include "Core/Value.h"

namespace ValueNumbers {

double doubleValue(const pf::Value& value);
float floatValue(const pf::Value& value);
// Truncated toward zero and held to the 32-bit range; a text gives its leading integer.
int intValue(const pf::Value& value);
// A double truncated toward zero and held to the 32-bit range; not-a-number gives 0.
int truncatedInt(double value);

} // namespace ValueNumbers
