// The small steps the edit records share: clamping, the edited tolerance and reading a
// number back from an archive.
#pragma once

#include "Core/KeyedArchive.h"

#include <cmath>
#include <limits>

namespace KZRenderEditValues {

// Raised to the lower bound, then lowered to the upper one: a NaN takes the lower bound, and
// the upper bound wins when the two cross.
inline float clamp(float value, float lower, float upper)
{
    return std::fmin(std::fmax(value, lower), upper);
}

// More than a hundredth apart, the difference taken in single precision; exactly a hundredth
// still counts as the same.
inline bool differs(float value, float reference)
{
    return double(std::fabs(value - reference)) > 0.01;
}

// A float field as archived, or its reset value when the key is missing, holds no number or
// none a finite float can hold: a crop of width 0 would hide the photo and a strength 0 would
// blacken it.
inline float decodeFloat(pf::KeyedUnarchiver& coder, const QString& key, float resetValue)
{
    bool ok = false;
    const double value = coder.decodeValue(key).toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return resetValue;
    return float(value);
}

} // namespace KZRenderEditValues
