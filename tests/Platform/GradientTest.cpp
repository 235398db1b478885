/*
 * Checks the line a gradient lays across a rectangle for an angle, first by its end points and
 * then by painting it.
 */
#include "Core/Gradient.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

// The angle turns counter-clockwise as seen: 270 runs from the top down, 0 from left to right.
TEST(Gradient, LaysItsLineAcrossTheRectangleAtTheAngle)
{
    const pf::Gradient gradient({ QColor(Qt::red), QColor(Qt::blue) });
    // Colours given without locations are spread from 0 to 1, so the second of two lies at 1.
    EXPECT_EQ(gradient.stops().at(1).location, 1.0);
    const QRectF rect(0, 0, 40, 20);
    struct Case {
        double angle;
        QPointF start, end;
    };
    // Each line runs through the centre (20, 10) from edge to edge, so it is 20 long upright and
    // 40 long level.
    const std::vector<Case> cases = {
        { 270, { 20, 0 }, { 20, 20 } },
        { 90, { 20, 20 }, { 20, 0 } },
        { 0, { 0, 10 }, { 40, 10 } },
        { 180, { 40, 10 }, { 0, 10 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const QLinearGradient g = gradient.linearGradientInRect(rect, c.angle);
        EXPECT_NEAR(g.start().x(), c.start.x(), 1e-9);
        EXPECT_NEAR(g.start().y(), c.start.y(), 1e-9);
        EXPECT_NEAR(g.finalStop().x(), c.end.x(), 1e-9);
        EXPECT_NEAR(g.finalStop().y(), c.end.y(), 1e-9);
    }

    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(rect, gradient.linearGradientInRect(rect, 270));
    p.end();
    // The centre of row 0 is 0.5 / 20 along the line, so red is about 249 there, not 255.
    EXPECT_GT(qRed(image.pixel(20, 0)), 240);
    EXPECT_GT(qBlue(image.pixel(20, 19)), 240);
}
