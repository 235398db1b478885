/*
 * Checks with one table how a stored real becomes a 64-bit integer, at and beyond the edges of the
 * range.
 */
#include "Core/Value.h"

#include <gtest/gtest.h>

#include <limits>

// Stored numbers come from files: every real converts to an integer without undefined results.
TEST(Value, RealsOutsideTheIntegerRangeSaturate)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // The double 9223372036854775808.0 is 2^63, one more than the largest integer, so it is held
    // at max, while -2^63 is exactly min and fits. Infinity and NaN give 0, and -2.9 is cut
    // towards zero to -2.
    const struct {
        pf::Value value;
        int64_t expected;
    } cases[] = {
        {pf::Value(1e300), max},
        {pf::Value(-1e300), min},
        {pf::Value(9223372036854775808.0), max},
        {pf::Value(-9223372036854775808.0), min},
        {pf::Value(3e19f), max},
        {pf::Value(std::numeric_limits<double>::infinity()), 0},
        {pf::Value(std::numeric_limits<double>::quiet_NaN()), 0},
        {pf::Value(-2.9), -2},
        {pf::Value(1e15), 1000000000000000},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(c.value.toInt64(&ok), c.expected) << c.value.debugString().toStdString();
        // The flag stays true even for held values and for NaN, so it does not tell whether the
        // number fitted.
        EXPECT_TRUE(ok);
    }
}
