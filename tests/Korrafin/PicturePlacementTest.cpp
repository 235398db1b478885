// Where an edited picture lands in a frame: the output (as the preview shows it) on a disc's
// frame of non-square pixels, and a picture's crop, pixel aspect, turn, zoom type and frame in
// one map; the movie image builds its edited frame by that map.
#include "Korrafin/Image/LMPictureFit.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include <QImage>
#include <gtest/gtest.h>

#include <optional>

using pf::image::Image;

namespace {

// Within a pixel's fraction: the menu's 854 x 480 is a third of a pixel wider than 16:9.
void expectNear(const QRectF& actual, const QRectF& expected, double tolerance = 0.6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

constexpr double kWide = 16.0 / 9.0, kNarrow = 4.0 / 3.0;

} // namespace

TEST(PicturePlacement, TheOutputFillsAFrameOfItsShapeAndStandsCentredInAnyOther)
{
    struct Case {
        const char* name;
        QSizeF output;
        LMOutputFrame frame;
        QRectF expected; // the output's rectangle in the frame's pixels
    };
    const Case cases[] = {
        { "16:9 menu size, NTSC", { 854, 480 }, { { 720, 480 }, kWide }, { 0, 0, 720, 480 } },
        { "16:9 menu size, PAL", { 854, 480 }, { { 720, 576 }, kWide }, { 0, 0, 720, 576 } },
        { "4:3 menu size, NTSC", { 640, 480 }, { { 720, 480 }, kNarrow }, { 0, 0, 720, 480 } },
        { "4:3 menu size, PAL", { 640, 480 }, { { 720, 576 }, kNarrow }, { 0, 0, 720, 576 } },
        { "4:3 output on a 16:9 disc", { 640, 480 }, { { 720, 480 }, kWide }, { 90, 0, 540, 480 } },
        { "16:9 output on a 4:3 disc", { 854, 480 }, { { 720, 576 }, kNarrow }, { 0, 72.1, 720, 431.8 } },
        { "standing output", { 1080, 1920 }, { { 720, 576 }, kWide }, { 246.1, 0, 227.8, 576 } },
        { "shape unknown: stretched", { 854, 480 }, { { 720, 480 }, 0 }, { 0, 0, 720, 480 } },
        { "no frame: the output itself", { 854, 480 }, {}, { 0, 0, 854, 480 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF output(QPointF(0, 0), c.output);
        expectNear(lm_output_to_frame(c.output, c.frame).mapRect(output), c.expected);
        EXPECT_EQ(
            lm_frame_rect(c.output, c.frame).size(), c.frame.pixels.isEmpty() ? c.output : QSizeF(c.frame.pixels));
    }
}

TEST(PicturePlacement, OneMapForCropAspectTurnFitAndFrame)
{
    const LMOutputFrame ntscWide { { 720, 480 }, kWide };
    const LMOutputFrame palWide { { 720, 576 }, kWide };
    const LMOutputFrame palNarrow { { 720, 576 }, kNarrow };
    const auto whole = [](double w, double h) { return QRectF(0, 0, w, h); };
    struct Case {
        const char* name;
        LMPictureGeometry geometry;
        std::optional<QRectF> target; // in the frame's pixels; none: nothing shows
        QRectF crop; // in the picture's own pixels
    };
    const Case cases[] = {
        { "16:9 clip on a 16:9 disc",
            { whole(1280, 720), {}, 1, whole(1280, 720), false, false, 0, 2, { 854, 480 }, ntscWide },
            QRectF(0, 0, 720, 480), whole(1280, 720) },
        { "wide pixels",
            { whole(720, 576), {}, 64.0 / 45.0, whole(720, 576), false, false, 0, 2, { 854, 480 }, ntscWide },
            QRectF(0, 0, 720, 480), whole(720, 576) },
        { "4:3 clip on a 16:9 disc",
            { whole(640, 480), {}, 1, whole(640, 480), false, false, 0, 2, { 854, 480 }, ntscWide },
            QRectF(90.2, 0, 539.6, 480), whole(640, 480) },
        { "16:9 clip on a 4:3 disc",
            { whole(1920, 1080), {}, 1, whole(1920, 1080), false, false, 0, 2, { 640, 480 }, palNarrow },
            QRectF(0, 72, 720, 432), whole(1920, 1080) },
        { "phone turned upright",
            { whole(1920, 1080), {}, 1, whole(1920, 1080), false, false, -90, 2, { 854, 480 }, palWide },
            QRectF(246.2, 0, 227.6, 576), whole(1920, 1080) },
        { "16:9 crop fills the frame",
            { whole(1280, 720), {}, 1, QRectF(240, 135, 800, 450), false, false, 0, 2, { 854, 480 }, palWide },
            QRectF(0, 0, 720, 576), QRectF(240, 135, 800, 450) },
        { "square crop, flipped",
            { whole(1280, 720), {}, 1, QRectF(0, 0, 720, 720), true, true, 0, 2, { 854, 480 }, ntscWide },
            QRectF(157.7, 0, 404.7, 480), QRectF(0, 0, 720, 720) },
        { "half-size preview copy keeps the crop in coded pixels",
            { whole(640, 360), { 1280, 720 }, 1, QRectF(0, 0, 640, 360), false, false, 0, 2, { 854, 480 }, {} },
            QRectF(0.33, 0, 853.33, 480), QRectF(0, 0, 320, 180) },
        { "a crop past the picture keeps what is there",
            { whole(640, 480), {}, 1, QRectF(320, 0, 640, 480), false, false, 0, 1, { 640, 480 }, {} },
            QRectF(0, 0, 640, 480), QRectF(320, 0, 320, 480) },
        { "pan and scan overflows the frame",
            { whole(640, 480), {}, 1, whole(640, 480), false, false, 0, 6, { 854, 480 }, ntscWide },
            QRectF(0, -80.25, 720, 640.5), whole(640, 480) },
        { "unknown zoom type", { whole(640, 480), {}, 1, whole(640, 480), false, false, 0, 9, { 854, 480 }, ntscWide },
            std::nullopt, {} },
        { "empty crop", { whole(640, 480), {}, 1, QRectF(700, 0, 10, 10), false, false, 0, 2, { 854, 480 }, ntscWide },
            std::nullopt, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = lm_picture_placement(c.geometry);
        ASSERT_EQ(placement.has_value(), c.target.has_value());
        if (!placement)
            continue;
        expectNear(placement->crop, c.crop);
        expectNear(placement->target, *c.target);
        expectNear(placement->transform.mapRect(placement->crop), placement->target, 1e-6);
    }

    // The mirror and the turn: the crop's lower-left corner lands at the top right after both
    // flips, at the lower right after a quarter turn left.
    LMPictureGeometry g { whole(400, 300), {}, 1, whole(400, 300), true, true, 0, 1, { 400, 300 }, {} };
    EXPECT_EQ(lm_picture_placement(g)->transform.map(QPointF(0, 0)), QPointF(400, 300));
    g = { whole(400, 400), {}, 1, whole(400, 400), false, false, 90, 1, { 400, 400 }, {} };
    EXPECT_EQ(lm_picture_placement(g)->transform.map(QPointF(0, 0)), QPointF(400, 0));
}

// The edited frame made in a disc's frame is the output's picture placed there: a 4:3 output on
// a 16:9 frame stands between bars, and the watermark moves with the picture.
TEST(PicturePlacement, TheEditedFrameInADiscsFrameIsTheOutputPlacedThere)
{
    QImage picture(64, 48, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(200, 40, 40));
    QImage mark(16, 16, QImage::Format_RGBA8888_Premultiplied);
    mark.fill(QColor(0, 255, 0));
    LMMovieImage image;
    image.setOriginSize(QSizeF(64, 48));
    image.setCropRect(QRectF(0, 0, 64, 48));
    image.setOutputSize(QSizeF(640, 480));
    image.setZoomType(2);
    image.setWatermark(Image::fromQImage(mark).translated(0, 464)); // the output's top-left corner
    image.setCi_frame_image(Image::fromQImage(picture));

    const LMOutputFrame frame { { 720, 576 }, kWide };
    const Image edited = image.currentEffectImageInFrame(frame);
    EXPECT_EQ(edited.extent(), QRectF(0, 0, 720, 576));
    const QImage out = edited.render(QRectF(0, 0, 720, 576));
    // Bars 90 wide each side; the picture between; the watermark at the picture's top left.
    EXPECT_EQ(out.pixelColor(80, 300), QColor(0, 0, 0));
    EXPECT_EQ(out.pixelColor(640, 300), QColor(0, 0, 0));
    EXPECT_EQ(out.pixelColor(360, 300), QColor(200, 40, 40));
    EXPECT_EQ(out.pixelColor(95, 5), QColor(0, 255, 0));
    EXPECT_EQ(out.pixelColor(95, 30), QColor(200, 40, 40));
    // Without a frame the output itself, as the preview shows it.
    EXPECT_EQ(image.currentEffectImage().extent(), QRectF(0, 0, 640, 480));
}
