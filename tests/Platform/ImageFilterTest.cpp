// The image-filter layer: placement in the bottom-left space, geometry, compositing and the
// maths of each filter, spot-checked on small generated pictures.
#include "ImageFilter/Filter.h"
#include "ImageFilter/Image.h"

#include <gtest/gtest.h>

#include <limits>

#include <QImage>
#include <QPainter>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using pf::image::Color;
using pf::image::CompositeMode;
using pf::image::Image;

namespace {

// Components are held as int rather than as bytes, so a difference such as 0 - 255 comes out
// negative instead of wrapping.
struct Px {
    int r, g, b, a;
};

// Reads four raw bytes without converting, so the picture must be stored as R, G, B, A bytes. The
// row counts from the top, the values are premultiplied or straight just as the picture holds
// them, and nothing checks the bounds.
Px px(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Pixel at bottom-left coordinates of a picture rendered over `region`.
Px at(const Image& image, const QRectF& region, int x, int y)
{
    // The whole region is rendered anew for each pixel asked for, so tests that sample many pixels
    // of a big picture should render once and use px().
    const QImage out = image.render(region);
    // Turns bottom-left coordinates into a column and a row. For region (-1, -1, 6, 5) and pixel
    // (-1, -1) the column is 0 and the row is 5 - 1 - 0 = 4, the lowest. The region's origin must
    // be whole, as int() cuts off fractions.
    return px(out, x - int(region.x()), out.height() - 1 - (y - int(region.y())));
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(c);
    return img;
}

// A 4 x 3 picture with a different colour in every pixel (values 10 * x + 60 * row).
QImage numbered()
{
    QImage img(4, 3, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uchar* p = img.scanLine(y) + 4 * x;
            // Red alone tells the twelve pixels apart: a step in x adds at most 30 in total and a
            // step in y adds 60, so the values run from 5 to 155 without a repeat. A flipped or
            // shifted row therefore shows up.
            p[0] = uchar(10 * x + 60 * y + 5);
            p[1] = uchar(200 - 10 * x);
            p[2] = uchar(40 * y);
            // Opaque, so the premultiplied and straight values are the same.
            p[3] = 255;
        }
    return img;
}

// The default tolerance of 1 allows for rounding to bytes. Callers pass 0 where pixels must be
// copied or left clear exactly, and 2 or 3 where several roundings add up. EXPECT is used so that
// one call reports every channel that is off.
void expectNear(Px got, Px want, int tolerance = 1)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

} // namespace

// Rendering a picture over its own extent must give it back byte for byte, which rules out both a
// vertical flip and resampling.
TEST(ImageFilterGeometry, PictureSitsAtOriginAndRendersTopRowFirst)
{
    const QImage src = numbered();
    const Image image = Image::fromQImage(src);
    EXPECT_EQ(image.extent(), QRectF(0, 0, 4, 3));
    const QImage out = image.render(image.extent());
    ASSERT_EQ(out.size(), src.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            expectNear(px(out, x, y), px(src, x, y), 0);
    // bottom-left coordinate (0, 0) is the picture's bottom row
    expectNear(at(image, image.extent(), 0, 0), px(src, 0, 2), 0);
    // outside the extent is clear
    expectNear(at(image, QRectF(-1, -1, 6, 5), -1, -1), {0, 0, 0, 0}, 0);
}

// A crop keeps the coordinates of its source instead of moving to the origin, so its extent starts
// at x = 1.
TEST(ImageFilterGeometry, CropCountsFromTheBottom)
{
    const QImage src = numbered();
    const Image crop = Image::fromQImage(src).cropped(QRectF(1, 0, 2, 1));
    EXPECT_EQ(crop.extent(), QRectF(1, 0, 2, 1));
    const QImage out = crop.render(crop.extent());
    ASSERT_EQ(out.size(), QSize(2, 1));
    // Output column 0 is x = 1 of the source, and y = 0 is the source's last row, which is row 3 -
    // 1 - 0 = 2 counted from the top.
    expectNear(px(out, 0, 0), px(src, 1, 2), 0);
    expectNear(px(out, 1, 0), px(src, 2, 2), 0);
}

TEST(ImageFilterGeometry, PositiveRotationTurnsCounterClockwise)
{
    // left pixel red, right pixel blue
    QImage src(2, 1, QImage::Format_RGBA8888_Premultiplied);
    src.setPixelColor(0, 0, Qt::red);
    src.setPixelColor(1, 0, Qt::blue);
    // A quarter turn about the origin takes (x, y) to (-y, x), so the box from (0, 0) to (2, 1)
    // ends up spanning x from -1 to 0 and y from 0 to 2.
    const Image turned = Image::fromQImage(src).rotated(90);
    EXPECT_NEAR(turned.extent().x(), -1, 1e-9);
    EXPECT_NEAR(turned.extent().height(), 2, 1e-9);
    // The turned extent may be off by a tiny rounding error of the sine and cosine. The render
    // must still come out as 1 x 2, without an extra row or column for that sliver.
    const QImage out = turned.render(turned.extent());
    ASSERT_EQ(out.size(), QSize(1, 2));
    // the right-hand pixel turns up to the top
    expectNear(px(out, 0, 0), {0, 0, 255, 255});
    expectNear(px(out, 0, 1), {255, 0, 0, 255});

    // mirrored first, then turned: the red pixel ends on top
    const Image mirroredThenTurned = Image::fromQImage(src).scaled(-1, 1).rotated(90);
    const QImage out2 = mirroredThenTurned.render(mirroredThenTurned.extent());
    ASSERT_EQ(out2.size(), QSize(1, 2));
    expectNear(px(out2, 0, 0), {255, 0, 0, 255});
    expectNear(px(out2, 0, 1), {0, 0, 255, 255});
}

TEST(ImageFilterGeometry, ScalingKeepsColoursAndMirrors)
{
    // left half red, right half green, 1920 x 1080 into 720 x 480
    QImage src(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    src.fill(QColor(200, 30, 60));
    // The painter is a temporary that ends with this statement, so the picture is no longer being
    // painted on when it is handed to fromQImage.
    QPainter(&src).fillRect(960, 0, 960, 1080, QColor(20, 180, 90));
    const Image fitted = Image::fromQImage(src).scaled(720.0 / 1920, 480.0 / 1080);
    const QImage out = fitted.render(QRectF(0, 0, 720, 480));
    // The seam at source column 960 lands at 960 * 0.375 = 360. Columns 100 and 600 are far from
    // it, so smoothing across the seam can't reach the samples.
    expectNear(px(out, 100, 240), {200, 30, 60, 255}, 1);
    expectNear(px(out, 600, 240), {20, 180, 90, 255}, 1);

    // A negative factor mirrors about x = 0 and leaves the picture between -720 and 0, hence the
    // shift by 720 to bring it back into the rendered region.
    const Image mirrored = Image::fromQImage(src).scaled(-720.0 / 1920, 480.0 / 1080).translated(720, 0);
    const QImage out2 = mirrored.render(QRectF(0, 0, 720, 480));
    expectNear(px(out2, 100, 240), {20, 180, 90, 255}, 1);
    expectNear(px(out2, 600, 240), {200, 30, 60, 255}, 1);

    // upside down: the top rows come from the bottom of the source
    QImage bands(40, 40, QImage::Format_RGBA8888_Premultiplied);
    bands.fill(Qt::white);
    QPainter(&bands).fillRect(0, 0, 40, 10, Qt::black); // top band
    // Here y becomes 20 - y / 2. The black band lies at y from 30 to 40 in the source, so it moves
    // to y from 5 down to 0, which is rows 15 to 19 of the output.
    const Image flipped = Image::fromQImage(bands).scaled(0.5, -0.5).translated(0, 20);
    const QImage out3 = flipped.render(QRectF(0, 0, 20, 20));
    expectNear(px(out3, 10, 19), {0, 0, 0, 255}, 2);
    expectNear(px(out3, 10, 2), {255, 255, 255, 255}, 2);
}

TEST(ImageFilterGeometry, GeneralTransformKeepsTheMiddle)
{
    // The rotation is about the origin, so the picture is centred there first. Its middle then
    // stays at (0, 0) whatever the angle.
    const Image image = Image::fromQImage(solid(40, 40, QColor(10, 200, 30))).translated(-20, -20).rotated(30);
    const Px centre = at(image, QRectF(-40, -40, 80, 80), 0, 0);
    expectNear(centre, {10, 200, 30, 255});
    // The point (35, 35) is about 49.5 from the origin, while the corners of a 40 x 40 square
    // reach only 28.3, so it is clear at any angle.
    expectNear(at(image, QRectF(-40, -40, 80, 80), 35, 35), {0, 0, 0, 0}, 0);
}

TEST(ImageFilterCompositing, ModesFollowTheirFormulas)
{
    // half-transparent red (premultiplied 128, 0, 0, 128) on opaque blue
    const Image red = Image::withColor({1, 0, 0, 0.5f}).cropped(QRectF(0, 0, 2, 2));
    const Image blue = Image::fromQImage(solid(4, 4, QColor(0, 0, 255)));
    const QRectF r(0, 0, 4, 4);

    const Image over = red.composited(CompositeMode::SourceOver, blue);
    // Source over gives source + destination * (1 - source alpha). Blue becomes 255 * (1 - 0.5),
    // about 127, and alpha becomes 128 + 127 = 255.
    expectNear(at(over, r, 0, 0), {128, 0, 127, 255});
    expectNear(at(over, r, 3, 3), {0, 0, 255, 255});

    const Image in = red.composited(CompositeMode::SourceIn, blue);
    // Source in gives source * destination alpha. Blue is opaque, so red passes unchanged, and
    // where there is no red nothing of the blue is left.
    expectNear(at(in, r, 0, 0), {128, 0, 0, 128});
    expectNear(at(in, r, 3, 3), {0, 0, 0, 0}, 0);

    const Image out = red.composited(CompositeMode::DestinationOut, blue);
    // Destination out gives destination * (1 - source alpha), so blue and its alpha both drop to
    // 127 under the red and stay whole elsewhere.
    expectNear(at(out, r, 0, 0), {0, 0, 127, 127});
    expectNear(at(out, r, 3, 3), {0, 0, 255, 255});

    // a picture over a constant colour: the colour only shows where the picture is clear
    const Image onBlack = red.over(Image::withColor({0, 0, 0, 1}));
    // The constant colour has no bounds, so neither does the result, and a caller has to name a
    // finite region to render.
    EXPECT_TRUE(pf::image::isInfinite(onBlack.extent()));
    expectNear(at(onBlack, r, 0, 0), {128, 0, 0, 255});
    expectNear(at(onBlack, r, 3, 3), {0, 0, 0, 255}, 0);
}

TEST(ImageFilterColor, NeutralSettingsBuildNoFilter)
{
    const Image image = Image::fromQImage(numbered());
    // Comparing nodes checks that the very same node comes back, not just one with equal pixels.
    // Settings 0.0005 away from neutral count as neutral, while the saturation of 1.01 further
    // down must build a filter.
    EXPECT_EQ(image.colorControls(1.0005f, 0.0005f, 0.9995f).node(), image.node());
    EXPECT_EQ(image.hueAdjust(0).node(), image.node());
    EXPECT_EQ(image.exposureAdjust(0).node(), image.node());
    EXPECT_EQ(image.multipliedByAlpha(1).node(), image.node());
    EXPECT_NE(image.colorControls(1.01f, 0, 1).node(), image.node());
    // a change and its undoing fold away
    EXPECT_EQ(image.exposureAdjust(1).exposureAdjust(-1).node(), image.node());
}

TEST(ImageFilterSpatial, RadiiAndStrengthsThatAreNoNumberLeaveTheImage)
{
    const Image image = Image::fromQImage(numbered());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each call below has just one bad argument, so a check missing for either the radius or the
    // strength shows on its own. Negative infinity is included because a test for positive
    // infinity alone would let it through.
    for (const float bad : {nan, inf, -inf}) {
        EXPECT_EQ(image.gaussianBlur(bad).node(), image.node());
        EXPECT_EQ(image.sharpenLuminance(0.4f, bad).node(), image.node());
        EXPECT_EQ(image.sharpenLuminance(bad).node(), image.node());
        EXPECT_EQ(image.gloom(bad, 0.5f).node(), image.node());
        EXPECT_EQ(image.bloom(2, bad).node(), image.node());
    }
}

TEST(ImageFilterColor, FiltersFollowTheirMaths)
{
    const QRectF r(0, 0, 1, 1);
    auto one = [](int red, int green, int blue) { return Image::fromQImage(solid(1, 1, QColor(red, green, blue))); };
    const Image base = one(200, 100, 50);
    // The weighted sum is 42.5 + 71.54 + 3.605 = 117.645, so full desaturation is expected to give
    // grey 118.
    const double lum = 0.2125 * 200 + 0.7154 * 100 + 0.0721 * 50;
    struct Case {
        const char* what;
        Image image;
        Px want;
    };
    const int l = int(std::lround(lum));
    // How some of the numbers arise: brightness 0.2 adds 0.2 * 255 = 51, so 200 becomes 251.
    // Contrast 2 takes 100 to (100 - 127.5) * 2 + 127.5 = 72.5, while 200 and 50 run out of range
    // and are clipped to 255 and 0. For the alpha case 0.8 * 0.5 = 0.4, so alpha and red are 102,
    // green is 51 and blue 25.5, rounded to 26.
    const Case cases[] = {
        {"saturation 0 is grey", base.colorControls(0, 0, 1), {l, l, l, 255}},
        {"brightness adds", base.colorControls(1, 0.2f, 1), {251, 151, 101, 255}},
        {"contrast about the middle", base.colorControls(1, 0, 2), {255, 73, 0, 255}},
        {"hue half a turn", one(255, 0, 0).hueAdjust(float(M_PI)), {0, 170, 170, 255}},
        {"exposure doubles per stop", one(50, 100, 20).exposureAdjust(1), {100, 200, 40, 255}},
        {"invert", base.colorInvert(), {55, 155, 205, 255}},
        {"monochrome black", one(0, 0, 0).colorMonochrome({0.6f, 0.2f, 0.4f, 1}, 1), {0, 0, 0, 255}},
        {"monochrome white", one(255, 255, 255).colorMonochrome({0.6f, 0.2f, 0.4f, 1}, 1), {255, 255, 255, 255}},
        {"monochrome middle grey", one(128, 128, 128).colorMonochrome({0.6f, 0.2f, 0.4f, 1}, 1), {154, 51, 103, 255}},
        {"sepia", one(255, 255, 255).sepiaTone(1), {255, 255, 239, 255}},
        {"alpha halves premultiplied", Image::withColor({1, 0.5f, 0.25f, 0.8f}).multipliedByAlpha(0.5f),
         {102, 51, 26, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tolerance of 2 covers the rounding in the expected numbers on top of the rounding of
        // the render.
        expectNear(at(c.image, r, 0, 0), c.want, 2);
    }
}

TEST(ImageFilterColor, ChainedColourFiltersEqualOneAfterTheOther)
{
    // mid-range colours, so that no step clips (folded steps are not clipped in between)
    QImage mid(4, 3, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            mid.setPixelColor(x, y, QColor(80 + 10 * x, 120 - 10 * y, 90 + 5 * x * y));
    const Image base = Image::fromQImage(mid);
    const Image chained = base.colorControls(1.2f, 0.05f, 1.1f).hueAdjust(0.7f).exposureAdjust(0.5f);
    // each step rendered to pixels before the next
    Image stepwise = Image::fromQImage(base.colorControls(1.2f, 0.05f, 1.1f).render(base.extent()));
    stepwise = Image::fromQImage(stepwise.hueAdjust(0.7f).render(base.extent()));
    stepwise = stepwise.exposureAdjust(0.5f);
    // The stepwise way rounds to bytes twice more than the chained one, and the later exposure
    // step enlarges those errors, hence the tolerance of 3 below.
    const QImage a = chained.render(base.extent()), b = stepwise.render(base.extent());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            expectNear(px(a, x, y), px(b, x, y), 3);
}

TEST(ImageFilterSpatial, BlurSpreadsAndKeepsTheSum)
{
    // A small and a large radius are both tried, so that the sum and the symmetry are checked for
    // narrow and wide blurs alike.
    for (float radius : {2.f, 10.f}) {
        SCOPED_TRACE(radius);
        // a 9 x 9 white block centred on the pixel at the origin
        const Image blurred = Image::fromQImage(solid(9, 9, Qt::white)).translated(-4, -4).gaussianBlur(radius);
        const QRectF e = blurred.extent();
        // The block starts at x = -4 and the blur has to reach about three radii further. For
        // radius 2 the extent must start below -9.5, and for radius 10 below -33.5.
        EXPECT_LT(e.x(), -4 - 3 * radius + 0.5);
        // The region runs from -60 to 60 on both axes, so the origin is at column 60 and row 60.
        // It leaves room for the widest blur, which reaches about 34, so no part of the sum is cut
        // off.
        const QImage out = blurred.render(QRectF(-60, -60, 121, 121));
        double sum = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                sum += px(out, x, y).a;
        // Blurring moves alpha around without adding or losing any. The 5 percent allowance is for
        // faint tails that round to 0 in bytes.
        EXPECT_NEAR(sum, 81 * 255, 81 * 255 * 0.05);
        // The block is centred on the origin, so points one radius to the left, right and above
        // must match. A kernel that is off centre by a pixel would make them differ.
        const Px centre = px(out, 60, 60), side = px(out, 60 + int(radius), 60), other = px(out, 60 - int(radius), 60);
        EXPECT_GT(centre.a, side.a);
        EXPECT_NEAR(side.a, other.a, 1);
        EXPECT_NEAR(px(out, 60, 60 + int(radius)).a, side.a, 1);
    }
}

TEST(ImageFilterSpatial, SharpenLuminanceRaisesEdgesAndKeepsFlatAreas)
{
    QImage src = solid(20, 10, QColor(100, 100, 100));
    QPainter(&src).fillRect(10, 0, 10, 10, QColor(150, 150, 150));
    const Image sharp = Image::fromQImage(src).sharpenLuminance(1.0f);
    const QImage out = sharp.render(QRectF(0, 0, 20, 10));
    // Column 2 is eight columns from the first bright one, further than the default blur reaches,
    // so the blurred luminance equals the pixel and nothing is added.
    EXPECT_NEAR(px(out, 2, 5).r, 100, 1);  // flat
    EXPECT_LT(px(out, 9, 5).r, 100);       // dark side of the edge darker
    EXPECT_GT(px(out, 10, 5).r, 150);      // bright side brighter
    // The filter blurs internally, but unlike a plain blur it must not grow the picture.
    EXPECT_EQ(sharp.extent(), QRectF(0, 0, 20, 10));
}

TEST(ImageFilterSpatial, GloomDarkensAndBloomBrightensMiddleGrey)
{
    const Image grey = Image::fromQImage(solid(30, 30, QColor(128, 128, 128)));
    const QRectF r(0, 0, 30, 30);
    // A flat picture blurs to itself, so the radius plays no part in the middle. Gloom then gives
    // 128 * 128 / 255, about 64, and bloom gives 255 - 127 * 127 / 255, about 192. Intensity 0.5
    // lands halfway between 128 and 192, at 160.
    expectNear(at(grey.gloom(5, 1), r, 15, 15), {64, 64, 64, 255}, 2);
    expectNear(at(grey.bloom(5, 1), r, 15, 15), {192, 192, 192, 255}, 2);
    expectNear(at(grey.bloom(5, 0.5f), r, 15, 15), {160, 160, 160, 255}, 2);
    // edges are not darkened by clear surroundings
    expectNear(at(grey.bloom(5, 1), r, 0, 0), {192, 192, 192, 255}, 2);
}

TEST(ImageFilterSpatial, SpotLightIsBrightestWhereItPoints)
{
    const Image grey = Image::fromQImage(solid(400, 400, QColor(60, 60, 60)));
    // The light hangs 300 above the middle and points straight down at it. The corner sample lies
    // about 276 to the side of that axis.
    const Image lit = grey.spotLight({200, 200, 300}, {200, 200, 0}, 2, 8, {1, 1, 1, 1});
    const QRectF r(0, 0, 400, 400);
    const Px middle = at(lit, r, 200, 200), corner = at(lit, r, 5, 5);
    // Right under the light the grey is multiplied by the third argument, 60 * 2 = 120.
    EXPECT_NEAR(middle.r, 120, 2);
    EXPECT_LT(corner.r, 40);
    // a coloured light tints
    const Px tinted = at(grey.spotLight({200, 200, 300}, {200, 200, 0}, 2, 8, {1, 0, 0, 1}), r, 200, 200);
    EXPECT_NEAR(tinted.r, 120, 2);
    // The light's colour multiplies each channel, so a light without green leaves exactly 0, not
    // just a small value.
    EXPECT_EQ(tinted.g, 0);
}

TEST(ImageFilterSpatial, LineScreenDrawsLinesInGreyAndKeepsBlackAndWhite)
{
    const QRectF r(0, 0, 20, 20);
    const Image grey = Image::fromQImage(solid(20, 20, QColor(128, 128, 128))).lineScreen({0, 0}, 0, 6, 0.7f);
    // horizontal lines: values change along y, not along x
    int dark = 0, light = 0;
    for (int y = 0; y < 20; ++y) {
        const Px p = at(grey, r, 3, y);
        // Two columns of the same row must agree exactly. A slanted or vertical line pattern would
        // fail here.
        EXPECT_EQ(p.r, at(grey, r, 15, y).r);
        dark += p.r < 60;
        light += p.r > 195;
    }
    EXPECT_GT(dark, 3);
    EXPECT_GT(light, 3);
    expectNear(at(Image::fromQImage(solid(20, 20, Qt::black)).lineScreen({0, 0}, 0, 6, 0.7f), r, 5, 5), {0, 0, 0, 255});
}

TEST(ImageFilterSpatial, HexagonalPixellateFillsCellsWithOneColour)
{
    // a horizontal ramp
    QImage ramp(64, 64, QImage::Format_RGBA8888_Premultiplied);
    // Every column gets its own red, from 0 to 252, so the number of different values along a row
    // tells how many cells it crosses.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.setPixelColor(x, y, QColor(x * 4, 0, 0));
    const Image hex = Image::fromQImage(ramp).hexagonalPixellate({0, 0}, 16);
    const QImage out = hex.render(QRectF(0, 0, 64, 64));
    // the cell around the centre (hexagon centre at x = 1.5 * size * 2 = 27.7, y = 0 + k * 16)
    int distinct = 0;
    QList<int> seen;
    for (int x = 0; x < 64; ++x) {
        // Row 63 - 32 of the picture is y = 32 in bottom-left coordinates. Without the filter this
        // row would hold 64 different values, and a filter that flattened everything would leave
        // one.
        const int v = px(out, x, 63 - 32).r;
        if (!seen.contains(v))
            seen << v, ++distinct;
    }
    EXPECT_LE(distinct, 8);
    EXPECT_GE(distinct, 3);
    // a pixel right at a hexagon centre keeps its colour
    expectNear(at(hex, QRectF(0, 0, 64, 64), 0, 0), px(ramp, 0, 63), 0);
}

TEST(ImageFilterRender, IntoFramesAndOtherFormats)
{
    // The opaque black behind makes every pixel opaque, as the YUV frame below has no place for
    // alpha.
    const Image image = Image::fromQImage(solid(16, 8, QColor(255, 0, 0))).over(Image::withColor({0, 0, 0, 1}));
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 16;
    frame->height = 8;
    // Format, width and height must be set before this call, which uses them to size the planes.
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    ASSERT_TRUE(image.renderToFrame(frame, QRectF(0, 0, 16, 8)));
    // Plane 2 holds Cr, and 240 is the top of its limited range. Swapped chroma planes or
    // full-range output would miss this value.
    EXPECT_NEAR(frame->data[2][0], 240, 3); // Cr of pure red
    av_frame_free(&frame);

    QImage argb(16, 8, QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(image.renderInto(argb, QPointF(0, 0)));
    // pixel() returns the same packed value whatever the byte order in memory, so this also
    // catches swapped red and blue in the ARGB target.
    EXPECT_EQ(argb.pixel(3, 3), qRgb(255, 0, 0));
}

// Targets that keep alpha apart get straight components: half-transparent red stays red.
TEST(ImageFilterRender, StraightAlphaTargetsGetUnpremultipliedPixels)
{
    const Image red = Image::withColor({1, 0, 0, 0.5f}).cropped(QRectF(0, 0, 4, 4));
    const QRectF region(0, 0, 4, 4);
    // The layer itself holds (128, 0, 0, 128). Dividing by alpha gives 255 * 128 / 128 = 255 for
    // red, so a target that was given premultiplied pixels would show 128 and fail.
    auto expectRed = [](int r, int g, int b, int a) {
        EXPECT_NEAR(r, 255, 1);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
        EXPECT_NEAR(a, 128, 1);
    };

    QImage straight(4, 4, QImage::Format_RGBA8888);
    ASSERT_TRUE(red.renderInto(straight, QPointF(0, 0)));
    const Px q = px(straight, 1, 1);
    expectRed(q.r, q.g, q.b, q.a);
    const Px rendered = px(red.render(region, QImage::Format_RGBA8888), 1, 1);
    expectRed(rendered.r, rendered.g, rendered.b, rendered.a);
    // A premultiplied target keeps the layer's own pixels.
    QImage premultiplied(4, 4, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_TRUE(red.renderInto(premultiplied, QPointF(0, 0)));
    EXPECT_NEAR(px(premultiplied, 1, 1).r, 128, 1);

    // Frames: RGBA directly, BGRA through the scaler; byte order r, g, b, a for both checks.
    struct FrameCase {
        // The four numbers are the byte offsets of the channels within one pixel. BGRA stores blue
        // first, so its red is at offset 2.
        AVPixelFormat format;
        int r, g, b, a;
    };
    for (const FrameCase& c : {FrameCase {AV_PIX_FMT_RGBA, 0, 1, 2, 3}, FrameCase {AV_PIX_FMT_BGRA, 2, 1, 0, 3}}) {
        AVFrame* frame = av_frame_alloc();
        frame->format = c.format;
        frame->width = 4;
        frame->height = 4;
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        ASSERT_TRUE(red.renderToFrame(frame, region));
        // Points at the second pixel of the second row. Rows may be padded, so the step down is
        // linesize and not 4 * width.
        const uint8_t* p = frame->data[0] + frame->linesize[0] + 4;
        expectRed(p[c.r], p[c.g], p[c.b], p[c.a]);
        av_frame_free(&frame);
    }
}

TEST(ImageFilterRegistry, FiltersByNameCopyAndRunWithDefaults)
{
    for (const QString& name : pf::image::Filter::builtinFilterNames()) {
        SCOPED_TRACE(name.toStdString());
        auto filter = pf::image::Filter::filterWithName(name);
        ASSERT_TRUE(filter);
        filter->setInputImage(Image::fromQImage(numbered()));
        // Every filter gets a background, whether it takes one or not, so that those combining two
        // pictures have both and can render.
        filter->setValue(pf::image::kInputBackgroundImageKey, QVariant::fromValue(Image::fromQImage(numbered())));
        EXPECT_FALSE(filter->outputImage().render(QRectF(0, 0, 4, 3)).isNull());
        auto copy = filter->copy();
        EXPECT_NE(copy.get(), filter.get());
        EXPECT_EQ(copy->name(), name);
    }
    // An unknown name gives a null pointer, so callers have to check the result.
    EXPECT_FALSE(pf::image::Filter::filterWithName(QStringLiteral("NoSuchFilter")));
    auto controls = pf::image::Filter::filterWithName(QStringLiteral("ColorControls"));
    controls->setValue(pf::image::kInputSaturationKey, 0.0);
    controls->setValue(pf::image::kInputImageKey, QVariant::fromValue(Image::fromQImage(solid(1, 1, Qt::red))));
    // The result is read by its key here, while the loop above calls outputImage(). Red has
    // luminance 0.2125 * 255, about 54, which lands in all three channels at saturation 0.
    const Image out = controls->value(pf::image::kOutputImageKey).value<Image>();
    expectNear(at(out, QRectF(0, 0, 1, 1), 0, 0), {54, 54, 54, 255}, 1);
}

namespace {

// Luminance sharpening the plain way: every tap of the Gaussian clamped to the picture, in
// doubles, over a top-down premultiplied picture.
QImage sharpenedPlainly(const QImage& in, double sharpness, double sigma)
{
    // The kernel reaches three sigmas to each side, rounded up. For sigma 1.69 that is 5.07, so r
    // = 6 and there are 13 taps.
    const int w = in.width(), h = in.height(), r = int(std::ceil(3 * sigma));
    // The taps are stored unscaled and divided by their total where they are used, so the weights
    // add up to 1 and flat areas keep their value.
    std::vector<double> k;
    double total = 0;
    for (int j = -r; j <= r; ++j)
        total += k.emplace_back(std::exp(-double(j * j) / (2 * sigma * sigma)));
    std::vector<double> lum(size_t(w * h)), across(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = px(in, x, y);
            lum[size_t(y * w + x)] = 0.2125 * p.r + 0.7154 * p.g + 0.0721 * p.b;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The horizontal pass. Taps that fall outside repeat the edge pixel, so at x = 0 the
            // tap at -6 reads column 0, and the border is not darkened by clear surroundings.
            double sum = 0;
            for (int j = -r; j <= r; ++j)
                sum += k[size_t(j + r)] / total * lum[size_t(y * w + std::clamp(x + j, 0, w - 1))];
            across[size_t(y * w + x)] = sum;
        }
    QImage out(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The vertical pass over the horizontal results. A Gaussian splits into two such
            // passes, which gives the full two-dimensional blur.
            double blurred = 0;
            for (int j = -r; j <= r; ++j)
                blurred += k[size_t(j + r)] / total * across[size_t(std::clamp(y + j, 0, h - 1) * w + x)];
            // One delta is added to red, green and blue alike, so the lightness changes and the
            // differences between the channels stay unless a value is clipped.
            const double delta = sharpness * (lum[size_t(y * w + x)] - blurred);
            const uchar* s = in.constScanLine(y) + 4 * x;
            uchar* d = out.scanLine(y) + 4 * x;
            // Values are clipped to the pixel's alpha instead of 255, because a premultiplied
            // component can't be larger than its alpha.
            for (int c = 0; c < 3; ++c)
                d[c] = uchar(std::lround(std::clamp(s[c] + delta, 0.0, double(s[3]))));
            d[3] = s[3];
        }
    return out;
}

// A picture full of hard edges: stripes, blocks, a half-transparent corner and a few lone pixels.
QImage edgyPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(QColor(40, 90, 160));
    QPainter p(&img);
    for (int x = 0; x < w; x += 6)
        p.fillRect(x, 0, 2, h / 2, QColor(250, 250, 240));
    p.fillRect(w / 3, h / 3, w / 3, h / 2, QColor(200, 20, 30));
    p.fillRect(0, h - 8, 10, 8, QColor(255, 255, 0, 128));
    // The painter has to finish before the bytes are written directly below.
    p.end();
    for (int i = 0; i < 40; ++i) {
        // The strides 7 and 13 scatter the pixels. For i = 1 it is row 7, column 13, and being odd
        // it is black. Even ones are white.
        uchar* d = img.scanLine((i * 7) % h) + 4 * ((i * 13) % w);
        d[0] = d[1] = d[2] = uchar(i % 2 ? 0 : 255);
        d[3] = 255;
    }
    return img;
}

} // namespace

TEST(ImageFilterSpatial, SharpenLuminanceEqualsThePlainSumsEverywhere)
{
    const QImage picture = edgyPicture(53, 37);
    const Image plain = Image::fromQImage(picture);
    struct Case {
        const char* name;
        Image child;
        float sharpness, radius;
        QRectF region;
    };
    // Between them the cases cover narrow and wide kernels, regions smaller and larger than the
    // picture, and a child that is itself filtered and moved instead of a plain picture.
    const Case cases[] = {
        {"whole picture", plain, 0.4f, 1.69f, QRectF(0, 0, 53, 37)},
        {"strong, narrow", plain, 2.f, 1.f, QRectF(0, 0, 53, 37)},
        {"widest exact kernel", plain, 0.7f, 4.f, QRectF(0, 0, 53, 37)},
        {"inner region", plain, 0.4f, 1.69f, QRectF(5, 4, 30, 21)},
        {"region past the edges", plain, 0.4f, 1.69f, QRectF(-3, -2, 60, 45)},
        {"drawn child", plain.multipliedByAlpha(0.5f).translated(4, 3), 1.f, 1.69f, QRectF(0, 0, 60, 42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect extent = c.child.extent().toRect();
        // The reference is computed over the child's whole extent, not over the region. An inner
        // region must therefore still take its taps from pixels outside that region and must not
        // clamp at the region's border.
        const QImage expected = sharpenedPlainly(c.child.render(extent), c.sharpness, c.radius);
        const QImage out = c.child.sharpenLuminance(c.sharpness, c.radius).render(c.region);
        ASSERT_EQ(out.size(), c.region.size().toSize());
        int worst = 0;
        for (int j = 0; j < out.height(); ++j)
            for (int i = 0; i < out.width(); ++i) {
                // bottom-left coordinates of the output pixel, then the expected picture's row
                const int x = int(c.region.x()) + i, y = int(c.region.bottom()) - 1 - j;
                const bool inside = extent.contains(x, y);
                const Px want = inside ? px(expected, x - extent.x(), extent.bottom() - y) : Px{0, 0, 0, 0};
                const Px got = px(out, i, j);
                // Only the largest difference is kept and checked once, so a broken filter gives
                // one failure per case and not thousands.
                worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b),
                                  std::abs(got.a - want.a)});
            }
        EXPECT_LE(worst, 1);
    }

    // A hard edge still overshoots on both sides.
    QImage edge = solid(40, 12, QColor(60, 60, 60));
    QPainter(&edge).fillRect(20, 0, 20, 12, QColor(200, 200, 200));
    const QImage sharp = Image::fromQImage(edge).sharpenLuminance(0.4f).render(QRectF(0, 0, 40, 12));
    const QImage expected = sharpenedPlainly(edge, 0.4, 1.69);
    // Just left of the edge the blur is about 113, so the pixel becomes 60 + 0.4 * (60 - 113),
    // about 39. Just right of it the result is about 221.
    EXPECT_LT(px(sharp, 19, 6).r, 55);
    EXPECT_GT(px(sharp, 20, 6).r, 205);
    EXPECT_NEAR(px(sharp, 19, 6).r, px(expected, 19, 6).r, 1);
    EXPECT_NEAR(px(sharp, 20, 6).r, px(expected, 20, 6).r, 1);
    EXPECT_EQ(px(sharp, 2, 6).r, 60);
}
