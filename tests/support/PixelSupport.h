// Reading the pixels of rendered pictures in tests.
#pragma once

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The pixel at (x, y) counted from the lower left, as the renderers count.
inline QColor pixelFromBottom(const QImage& image, int x, int y)
{
    return image.pixelColor(x, image.height() - 1 - y);
}

// Every channel, alpha too, within the tolerance.
inline void expectNear(const QColor& actual, const QColor& expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << where;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << where;
    EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance) << where;
}

} // namespace testsupport
