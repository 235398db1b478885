// Rectangles compared side by side, each number within a tolerance.
#pragma once

#include <QRectF>
#include <gtest/gtest.h>

namespace testsupport {

inline void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

} // namespace testsupport
