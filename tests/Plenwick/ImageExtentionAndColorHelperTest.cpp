/*
 * Exercises the helpers that move, scale, turn and composite pictures, and those that compare and
 * convert colours. Picture results are checked by their extent, or by rendering a rectangle to a
 * QImage and reading its pixels. Extents have y pointing up from the lower left, while rendered
 * rows count from the top, so one corner has different coordinates in the two.
 */
#include "AppExtention/Function/ColorHelper.h"
#include "AppExtention/Function/ImageExtention.h"

#include "support/RectExpectations.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace {

using testsupport::expectRect;

QImage solid(int width, int height, const QColor& color)
{
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return picture;
}

} // namespace

TEST(ImageExtention, MovesScalesAndTurnsAboutTheOrigin)
{
    const pf::image::Image picture = pf::image::Image::fromQImage(solid(4, 2, Qt::red));
    struct Case {
        const char* what;
        pf::image::Image image;
        QRectF extent;
    };
    // A quarter turn takes (x, y) to (-y, x), so the picture spanning 0 to 4 across and 0 to 2 up
    // lands on -2 to 0 across and 0 to 4 up.
    const Case cases[] = {
        { "translate", ImageExtention::translateImageWithSize(picture, QSizeF(3, 5)), { 3, 5, 4, 2 } },
        { "scale", ImageExtention::scaleImageWithSize(picture, QSizeF(2, 3)), { 0, 0, 8, 6 } },
        { "a quarter turn in radians, counter-clockwise",
            ImageExtention::rotateImageWithAngle(picture, float(M_PI / 2)), { -2, 0, 2, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The angle is passed as a float, which is not exactly a right angle, so the extent may be
        // off by a tiny fraction and is not compared exactly.
        expectRect(c.image.extent(), c.extent, 1e-6);
    }
}

TEST(ImageExtention, CompositesByFilterNameAndMakesSolidColours)
{
    // A background whose left half is opaque green and right half clear.
    QImage halves = solid(4, 2, Qt::transparent);
    for (int y = 0; y < 2; ++y) {
        halves.setPixelColor(0, y, Qt::green);
        halves.setPixelColor(1, y, Qt::green);
    }
    const pf::image::Image background = pf::image::Image::fromQImage(halves);
    const pf::image::Image red = ImageExtention::imagewithColor(QColor::fromHsvF(0, 1, 1));
    EXPECT_TRUE(pf::image::isInfinite(red.extent()));

    // The solid colour has no bounds of its own, so the rectangle passed to render decides the
    // size of the result.
    const QImage in = ImageExtention::sourceInImage(red, background).render(QRectF(0, 0, 4, 2));
    EXPECT_EQ(in.pixelColor(0, 0), QColor(Qt::red)) << "kept where the background is";
    EXPECT_EQ(in.pixelColor(3, 0).alpha(), 0) << "clear where it is not";

    // The single pixel sits at the origin, the lower left, which is row 1 of the two rendered
    // rows.
    const pf::image::Image small = pf::image::Image::fromQImage(solid(1, 1, Qt::blue));
    const QImage over = ImageExtention::sourceOverImage(small, background).render(QRectF(0, 0, 4, 2));
    EXPECT_EQ(over.pixelColor(0, 1), QColor(Qt::blue)) << "the lower-left pixel, laid over";
    EXPECT_EQ(over.pixelColor(1, 1), QColor(Qt::green));

    // An unknown filter name gives a null image, not the background unchanged.
    EXPECT_TRUE(ImageExtention::composition(QStringLiteral("NoSuchCompositing"), small, background).isNull());
}

TEST(ColorHelper, EqualWithinAHundredth)
{
    const QColor base = QColor::fromRgbF(0.5f, 0.4f, 0.3f, 0.8f);
    EXPECT_TRUE(ColorHelper::kzIsEqual(base, pf::Value(base)));
    // Each component, alpha included, is shifted alone, so a comparison that skips one of them
    // fails at the 0.02 step.
    for (int component = 0; component < 4; ++component) {
        for (const auto& [delta, equal] :
            { std::pair { 0.009f, true }, std::pair { -0.009f, true }, std::pair { 0.02f, false } }) {
            float c[4] = { 0.5f, 0.4f, 0.3f, 0.8f };
            c[component] += delta;
            const QColor other = QColor::fromRgbF(c[0], c[1], c[2], c[3]);
            EXPECT_EQ(ColorHelper::kzIsEqual(base, pf::Value(other)), equal) << component << " " << delta;
        }
    }
    // The same colour given another way is still equal.
    EXPECT_TRUE(ColorHelper::kzIsEqual(QColor(Qt::red), pf::Value(QColor::fromHsvF(0, 1, 1))));
    // Text that spells nearly the same red, green and blue is still no colour value, and neither
    // is an empty value.
    EXPECT_FALSE(ColorHelper::kzIsEqual(base, pf::Value(QStringLiteral("#80664c"))));
    EXPECT_FALSE(ColorHelper::kzIsEqual(base, pf::Value()));
}

TEST(ColorHelper, ComponentsAlphaAndConversions)
{
    const QColor hsv = QColor::fromHsvF(1.0f / 3, 1, 0.5f, 0.9f); // dark green
    const QColor rgb = ColorHelper::convertToRGBColor(hsv);
    EXPECT_EQ(rgb.spec(), QColor::Rgb);
    EXPECT_EQ(rgb, hsv.toRgb());
    EXPECT_FALSE(ColorHelper::convertToRGBColor(QColor()).isValid());

    // The given alpha replaces the old one and is not multiplied with it: 0.25 is expected, not
    // 0.9 times 0.25, which is 0.225.
    const QColor faint = ColorHelper::kzAlphaColor(hsv, 0.25);
    EXPECT_EQ(faint.spec(), QColor::Rgb);
    EXPECT_NEAR(faint.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(faint.redF(), 0, 1e-4);
    EXPECT_NEAR(faint.alphaF(), 0.25, 1e-4);

    double red = -1, alpha = -1;
    // Null may be passed for components the caller does not want. The -1 start values show that
    // the other two are really written.
    ColorHelper::p_kzColorRed(hsv, &red, nullptr, nullptr, &alpha);
    EXPECT_NEAR(red, 0, 1e-4);
    EXPECT_NEAR(alpha, 0.9, 1e-4);

    const pf::image::Color c = ColorHelper::cicolor(hsv);
    EXPECT_NEAR(c.r, 0, 1e-4);
    EXPECT_NEAR(c.g, 0.5, 1e-4);
    EXPECT_NEAR(c.b, 0, 1e-4);
    EXPECT_NEAR(c.a, 0.9, 1e-4);
}
