/*
 * Turns a binding's value into a double, float or int, choosing the reading by the value's kind.
 * Text is parsed with the C library in a fixed locale, and the integer paths hold the result to
 * the int range before narrowing.
 */
#include "AppExtention/Function/ValueNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// Kept as long long so that the bounds are compared before the number is narrowed to int.
constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

// The process's locale follows the user's (Qt sets it), so "2,5" could read as 2.5; the
// C locale keeps reading the same everywhere.
locale_t cLocale()
{
    // Created on the first call and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

namespace ValueNumbers {

int truncatedInt(double value)
{
    // NaN fails every comparison, so it would pass both limit tests below. Converting NaN or an
    // out-of-range double to int is undefined, so all three tests must come before the cast.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

double doubleValue(const pf::Value& value)
{
    if (value.kind() == pf::Value::Kind::String) {
        const QByteArray text = value.toString().toUtf8();
        return strtod_l(text.constData(), nullptr, cLocale());
    }
    return value.toDouble();
}

float floatValue(const pf::Value& value)
{
    return float(doubleValue(value));
}

int intValue(const pf::Value& value)
{
    switch (value.kind()) {
    case pf::Value::Kind::String: {
        const QByteArray text = value.toString().toUtf8();
        // Stops at the first character that is not a digit, so "2.5S" gives 2. Text beyond the
        // long long range yields its nearest limit, which is then held to int.
        const long long number = strtoll_l(text.constData(), nullptr, 10, cLocale());
        return int(qBound(kIntMin, number, kIntMax));
    }
    case pf::Value::Kind::Float:
    case pf::Value::Kind::Double:
        return truncatedInt(value.toDouble());
    case pf::Value::Kind::UInt:
        // Compared unsigned, because a value above the signed 64-bit range could turn negative if
        // read as signed.
        return int(qMin<uint64_t>(value.toUInt64(), uint64_t(kIntMax)));
    default: {
        const long long number = value.toInt64();
        return int(qBound(kIntMin, number, kIntMax));
    }
    }
}

} // namespace ValueNumbers
