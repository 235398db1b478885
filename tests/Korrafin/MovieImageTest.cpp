// The edited-frame pipeline on real decoded frames: a 64x48 lossless clip whose quarters are
// red (top left), green (top right), blue (bottom left) and a mid brown (bottom right).
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMFFEffectVideoStream.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Output/LMFFImageColorspaceConverter.h"
#include "support/TestSupport.h"

#include "Core/GeometryText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <cmath>

using namespace mediafixtures;
using pf::image::Image;

namespace {

using Rgba = std::array<int, 4>;

const Rgba kRed { 255, 0, 0, 255 };
const Rgba kGreen { 0, 255, 0, 255 };
const Rgba kBlue { 0, 0, 255, 255 };
// Three different components, none of them 0 or 255, so a swapped channel or a wrong colour
// formula shows up here even where the pure colours would hide it.
const Rgba kBrown { 160, 96, 64, 255 };
const Rgba kBlack { 0, 0, 0, 255 };

// The geq expressions choose by half: Y below 24 is the top and X below 32 the left. The pixel
// (40, 30) is therefore in the lower right and gets 160, 96 and 64. The backslashes keep the
// commas inside the expressions from being read as separators between filters. FFV1 with bgr0 has
// no chroma subsampling, so the edges between the quarters stay sharp.
QString quarterClip()
{
    // Stored as RGB without loss, so the decoded pixels are exactly these colours.
    return testsupport::ffmpegFixture(QStringLiteral("pipeline_quarters.mkv"),
        { "-f", "lavfi", "-i",
            "nullsrc=s=64x48:r=5:d=0.4,format=gbrp,"
            "geq=r='if(lt(Y\\,24)\\,if(lt(X\\,32)\\,255\\,0)\\,if(lt(X\\,32)\\,0\\,160))'"
            ":g='if(lt(Y\\,24)\\,if(lt(X\\,32)\\,0\\,255)\\,if(lt(X\\,32)\\,0\\,96))'"
            ":b='if(lt(Y\\,24)\\,0\\,if(lt(X\\,32)\\,255\\,64))'",
            "-c:v", "ffv1", "-pix_fmt", "bgr0" });
}

// The premultiplied components at (x, y) counted from the bottom.
Rgba at(const QImage& image, int x, int yUp)
{
    // QImage stores the top row first while the pipeline counts y from the bottom, so in a 48-row
    // image yUp 0 reads row 47. The arithmetic assumes four bytes per pixel in RGBA order, and the
    // coordinates must lie inside the image.
    const uchar* p = image.constScanLine(image.height() - 1 - yUp) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2)
{
    // Compared channel by channel, alpha included. The default of 2 levels allows for rounding in
    // scaling and colour steps; callers pass 0 where the pixels must come through untouched.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << ") is not (" << expected[0] << ", " << expected[1]
                                                 << ", " << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Holds a movie opened on the quarter clip and its effector. A test changes settings through the
// effector and then calls edited() or decoded(), which decode again, so each call shows the
// settings as they are at that moment.
class MovieImagePipeline : public ::testing::Test {
protected:
    // Also called directly by the test of the edit table to get a fresh movie, so it has to
    // replace both members and rely on nothing left from before.
    void SetUp() override
    {
        movie = std::make_shared<LMFFMovie>();
        movie->openMedias(mediasOf(quarterClip()));
        effector = movie->effector();
        ASSERT_TRUE(effector->movie_image());
    }

    // The frame at 0 as a consumer gets it, with the current settings.
    std::shared_ptr<LMMovieImage> decoded()
    {
        // Filled in by the handler, which has to run before decodeImageAtTime returns. It stays
        // null if no frame is handed over or if the image is of another type, and callers that
        // dereference the result rely on neither happening.
        std::shared_ptr<LMMovieImage> image;
        movie->decodeImageAtTime(0, [&](const auto& handed) {
            image = std::dynamic_pointer_cast<LMMovieImage>(handed);
        });
        return image;
    }

    // Renders exactly the output rectangle and also checks, for each test that calls it, that the
    // edited picture's extent is that rectangle. Bars must belong to the picture, and nothing may
    // stick out of it.
    QImage edited()
    {
        const auto image = decoded();
        if (!image)
            return {};
        // An Image describes the picture; the pixels are made by render() below.
        const Image result = image->currentEffectImage();
        const QRectF output(QPointF(0, 0), image->outputSize());
        EXPECT_EQ(result.extent(), output);
        return result.render(output);
    }

    std::shared_ptr<LMFFMovie> movie;
    std::shared_ptr<LMFFMovieEffector> effector;
};

TEST_F(MovieImagePipeline, DefaultsGiveTheFrameItselfOnOpaqueBlack)
{
    const QImage out = edited();
    ASSERT_EQ(out.size(), QSize(64, 48));
    // The frame is rendered alone, with no edit or background, to serve as the reference for the
    // loop below.
    const QImage source = [&] {
        const Image frame = decoded()->currentCIImage();
        return frame.render(frame.extent());
    }();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_TRUE(near(at(out, x, y), at(source, x, y), 0)) << x << ", " << y;
    // The comparison above would still pass if both renders were flipped alike, so the corners tie
    // the orientation to the known colours: (0, 47) is the top left.
    EXPECT_TRUE(near(at(out, 0, 47), kRed, 0));
    EXPECT_TRUE(near(at(out, 63, 47), kGreen, 0));
    EXPECT_TRUE(near(at(out, 0, 0), kBlue, 0));
    EXPECT_TRUE(near(at(out, 63, 0), kBrown, 0));
}

TEST_F(MovieImagePipeline, CropCountsFromTheBottomAndFitsByZoomType)
{
    // The lower-left quarter stretched over the whole output.
    effector->setCropRect(QRectF(0, 0, 32, 24));
    // The crop starts at the origin, so y = 0 being the bottom is what makes the output blue;
    // counted from the top it would be red.
    effector->setZoomType(1);
    QImage out = edited();
    for (const QPoint p : { QPoint(0, 0), QPoint(63, 47), QPoint(32, 24), QPoint(63, 0) })
        EXPECT_TRUE(near(at(out, p.x(), p.y()), kBlue, 0)) << p.x() << ", " << p.y();

    // The left half kept whole in the 64x48 output: 32x48 centred, bars left and right.
    effector->setCropRect(QRectF(0, 0, 32, 48));
    // At scale 1 the picture occupies columns 16 to 47. Columns 17 and 46 are just inside it, and
    // 8 and 55 lie in the bars.
    effector->setZoomType(2);
    out = edited();
    EXPECT_TRUE(near(at(out, 8, 24), kBlack, 0));
    EXPECT_TRUE(near(at(out, 55, 24), kBlack, 0));
    EXPECT_TRUE(near(at(out, 17, 40), kRed));
    EXPECT_TRUE(near(at(out, 46, 40), kRed));
    EXPECT_TRUE(near(at(out, 17, 5), kBlue));
    EXPECT_TRUE(near(at(out, 46, 5), kBlue));

    // The same half stretched fills the output with no bars.
    effector->setZoomType(1);
    out = edited();
    EXPECT_TRUE(near(at(out, 0, 47), kRed));
    EXPECT_TRUE(near(at(out, 63, 0), kBlue));

    // A zoom type outside 1 to 6 shows only the background; without black fill it is clear.
    effector->setZoomType(9);
    out = edited();
    EXPECT_TRUE(near(at(out, 32, 24), kBlack, 0));
    // The setting is made on the movie's own image and reaches the consumer's copy at the next
    // decode.
    effector->movie_image()->setFillBlackBackground(false);
    out = edited();
    EXPECT_TRUE(near(at(out, 32, 24), { 0, 0, 0, 0 }, 0));
}

TEST_F(MovieImagePipeline, ZoomTypesThreeFourAndSix)
{
    effector->setOutputVideoSize(QSizeF(720, 480));

    // 16:9 area of 720x405 centred: 37.5 px bars at top and bottom.
    effector->setZoomType(3);
    // The area spans rows 37.5 to 442.5, so its first and last rows are half covered. Rows 36 and
    // 443 are surely bar, and 39 and 440 surely picture, which avoids the blended rows.
    QImage out = edited();
    ASSERT_EQ(out.size(), QSize(720, 480));
    EXPECT_TRUE(near(at(out, 360, 36), kBlack, 0));
    EXPECT_TRUE(near(at(out, 360, 443), kBlack, 0));
    EXPECT_TRUE(near(at(out, 100, 39), kBlue));
    EXPECT_TRUE(near(at(out, 100, 440), kRed));
    EXPECT_TRUE(near(at(out, 0, 240 + 50), kRed));
    EXPECT_TRUE(near(at(out, 719, 240 - 50), kBrown));

    // 4:3 area of 640x480 centred: 40 px bars left and right.
    effector->setZoomType(4);
    // The area spans columns 40 to 679. Columns 38 and 681 are in the bars, 41 and 678 in the
    // picture, and the picture reaches the top and bottom rows.
    out = edited();
    EXPECT_TRUE(near(at(out, 38, 240), kBlack, 0));
    EXPECT_TRUE(near(at(out, 681, 240), kBlack, 0));
    EXPECT_TRUE(near(at(out, 41, 479), kRed));
    EXPECT_TRUE(near(at(out, 678, 0), kBrown));

    // Pan and scan: a 4:3 picture on a 16:9 output fills the width; 6 px rows are cut at the top
    // and at the bottom (48 source rows shown in 36).
    effector->setOutputVideoSize(QSizeF(64, 36));
    // Filling the width of 64 keeps the scale at 1, so the 48 rows overhang the 36-row output by
    // 12.
    effector->setZoomType(6);
    out = edited();
    // Tests for the absence of bars over the whole first and last rows. Black sums to 0, while the
    // colours of the clip sum to at least 255, so 60 separates them even where two colours blend.
    for (int x = 0; x < 64; ++x)
        for (int y : { 0, 35 })
            EXPECT_GT(at(out, x, y)[0] + at(out, x, y)[1] + at(out, x, y)[2], 60) << "bar at " << x << ", " << y;
    EXPECT_TRUE(near(at(out, 0, 35), kRed));
    EXPECT_TRUE(near(at(out, 0, 0), kBlue));
    // The colour boundary stays at the centre: rows 18 (source 24) split the picture.
    EXPECT_TRUE(near(at(out, 10, 19), kRed));
    EXPECT_TRUE(near(at(out, 10, 16), kBlue));
}

TEST_F(MovieImagePipeline, FlipsHappenBeforeRotationAndRotationTurnsCounterClockwise)
{
    // A square crop whose quarters are the four colours, about which everything turns.
    effector->setCropRect(QRectF(8, 0, 48, 48));
    // The crop runs from column 8 to 55, so the colour change at column 32 is in its middle and
    // each quarter is 24 x 24. A square output of the same size lets quarter turns fit without
    // bars or scaling.
    effector->setOutputVideoSize(QSizeF(48, 48));
    struct Case {
        bool hflip, vflip;
        float rotate;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    // The mirrored quarter turn is the case that fixes the order. Mirrored first, the top row is
    // green, red and the bottom brown, blue; a turn to the left then gives red, blue over green,
    // brown. Turned first and then mirrored, it would be brown, green over blue, red.
    const Case cases[] = {
        { false, false, 0, kRed, kGreen, kBlue, kBrown },
        { true, false, 0, kGreen, kRed, kBrown, kBlue },
        { false, true, 0, kBlue, kBrown, kRed, kGreen },
        // A quarter turn to the left: the top-right quarter goes to the top left.
        { false, false, 90, kGreen, kBrown, kRed, kBlue },
        // Mirrored first, then turned.
        { true, false, 90, kRed, kBlue, kGreen, kBrown },
        { false, false, -90, kBlue, kRed, kBrown, kGreen },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hflip " << c.hflip << " vflip " << c.vflip << " rotate " << c.rotate);
        // The three settings are written for each case, including the neutral ones, so nothing
        // stays from the case before.
        effector->setHflip(c.hflip);
        effector->setVflip(c.vflip);
        effector->setRotate(c.rotate);
        const QImage out = edited();
        // 12 and 36 are the middles of the 24-pixel quarters, as far as possible from the edges
        // where colours could mix.
        EXPECT_TRUE(near(at(out, 12, 36), c.topLeft));
        EXPECT_TRUE(near(at(out, 36, 36), c.topRight));
        EXPECT_TRUE(near(at(out, 12, 12), c.bottomLeft));
        EXPECT_TRUE(near(at(out, 36, 12), c.bottomRight));
    }
}

TEST_F(MovieImagePipeline, ColourSettingsMapToTheFilterParameters)
{
    // Components of the brown quarter in 0..1 and the expected results, computed the way the
    // colour controls define them: grey mix, + brightness, (x - 0.5) x contrast + 0.5.
    const auto brownAfter = [&](auto setup) {
        // The values set here are the neutral ones: 0.5 for saturation, brightness and hue, and
        // 0.25 for contrast. They are restored before each call and setup() runs last, so each
        // result shows a single setting. The pixel (48, 12) is the middle of the brown quarter.
        effector->setSaturation(0.5f);
        effector->setBrightness(0.5f);
        effector->setContrast(0.25f);
        effector->setHue(0.5f);
        setup();
        return at(edited(), 48, 12);
    };
    // Clamps before scaling to bytes, as a result outside 0..1 must end at 0 or 255. Blue at
    // contrast 2 comes close to that limit: (64 / 255 - 0.5) * 2 + 0.5 is about 0.002.
    const auto clamp255 = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const double r = 160 / 255.0, g = 96 / 255.0, b = 64 / 255.0;

    // saturation 0 -> grey
    const Rgba grey = brownAfter([&] { effector->setSaturation(0); });
    EXPECT_LE(std::abs(grey[0] - grey[1]), 1);
    EXPECT_LE(std::abs(grey[1] - grey[2]), 1);
    // A grey mix is a weighted mean, so it has to lie between the smallest component, 64, and the
    // largest, 160. The weights themselves are left open.
    EXPECT_GT(grey[0], 64);
    EXPECT_LT(grey[0], 160);

    // brightness 0.6 -> +0.2, brightness 1 -> +1 (white)
    EXPECT_TRUE(near(brownAfter([&] { effector->setBrightness(0.6f); }),
        { clamp255(r + 0.2), clamp255(g + 0.2), clamp255(b + 0.2), 255 }));
    EXPECT_TRUE(near(brownAfter([&] { effector->setBrightness(1); }), { 255, 255, 255, 255 }));

    // contrast 0.5 -> 2
    EXPECT_TRUE(near(brownAfter([&] { effector->setContrast(0.5f); }),
        { clamp255((r - 0.5) * 2 + 0.5), clamp255((g - 0.5) * 2 + 0.5), clamp255((b - 0.5) * 2 + 0.5), 255 }));

    // hue 1 -> an angle of 3.14: close to a half turn about the grey axis.
    const double mean = (r + g + b) / 3;
    // A half turn about the grey axis sends a colour to twice its projection on that axis minus
    // itself, and the projection has the mean in each channel. For brown the mean is 106.7, so
    // 160, 96, 64 become about 53, 117, 149. The angle is 3.14 and not exactly pi, hence the wider
    // tolerance of 3.
    EXPECT_TRUE(near(brownAfter([&] { effector->setHue(1); }),
        { clamp255(2 * mean - r), clamp255(2 * mean - g), clamp255(2 * mean - b), 255 }, 3));

    // Settings within 0.001 of neutral build no filter.
    effector->setHue(0.5005f);
    // Hue and contrast are each 0.0005 away from neutral here, while saturation and brightness
    // were reset by the last brownAfter call. An empty filter list keeps such a frame free of
    // needless colour work.
    effector->setContrast(0.2505f);
    EXPECT_TRUE(decoded()->colorFilter().empty());
    effector->setSharpness(0.6f);
    // Exactly one entry: the sharpness filter is added and the two near-neutral settings still add
    // none.
    EXPECT_EQ(decoded()->colorFilter().size(), 1u);
}

TEST_F(MovieImagePipeline, WatermarkLiesBetweenBackgroundAndSubtitleAndIsCutToTheOutput)
{
    effector->setOutputVideoSize(QSizeF(720, 480));
    effector->setZoomType(3);
    // A half-transparent magenta square half outside the output, over the bottom bar and the picture.
    QImage mark(100, 100, QImage::Format_RGBA8888_Premultiplied);
    // Premultiplied, half-transparent magenta is stored as 128, 0, 128, 128. Laid over black it
    // gives 128, 0, 128, and over blue the remaining 127 / 255 of the blue brings that channel
    // back to 255.
    mark.fill(QColor(255, 0, 255, 128));
    // Moved 50 columns to the left, the mark shows in columns 0 to 49 and rows 0 to 99. Row 10
    // lies in the 37.5-row bottom bar and row 60 in the picture. edited() also checks that the
    // part outside does not widen the extent.
    effector->setWatermark(Image::fromQImage(mark).translated(-50, 0));
    QImage out = edited();
    EXPECT_TRUE(near(at(out, 10, 10), { 128, 0, 128, 255 }));         // over the black bar
    EXPECT_TRUE(near(at(out, 10, 60), { 128, 0, 255 / 2 + 128, 255 })); // over the blue picture
    // Column 60 is past the mark's right edge, so the bar must be untouched there.
    EXPECT_TRUE(near(at(out, 60, 10), kBlack, 0));

    // An opaque watermark over the bottom centre; the subtitle text is drawn above it.
    QImage opaque(720, 100, QImage::Format_RGBA8888_Premultiplied);
    // Covers the lowest 100 rows with solid green, so white pixels found there can only come from
    // text drawn above the mark.
    opaque.fill(QColor(0, 255, 0));
    effector->setWatermark(Image::fromQImage(opaque));
    effector->setSubtitleColor(Qt::white);
    QFont font;
    font.setPixelSize(40);
    effector->setSubtitleFont(font);
    movie->cached_movie_image()->setSubtitleCurrentString(QStringLiteral("ILLI"));
    const auto image = std::static_pointer_cast<LMMovieImage>(decoded());
    // decode replaced the text with the movie's (none); set it on the consumer's copy
    image->setSubtitleCurrentString(QStringLiteral("ILLI"));
    const Image subtitle = image->currentSubtitleImage();
    ASSERT_FALSE(subtitle.isNull());
    out = image->currentEffectImage().render(QRectF(0, 0, 720, 480));
    // The subtitle is rendered alone over a clear background to learn where its glyphs are. Its
    // alpha then picks the pixels to check in the full picture.
    const QImage text = subtitle.over(Image::withColor({ 0, 0, 0, 0 })).render(QRectF(0, 0, 720, 480));
    int whiteOverMark = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 720; ++x) {
            // Takes just the fully covered pixels; the smoothed edges of the letters blend with
            // the green below and are not pure white.
            if (at(text, x, y)[3] == 255) {
                EXPECT_TRUE(near(at(out, x, y), { 255, 255, 255, 255 })) << x << ", " << y;
                ++whiteOverMark;
            }
        }
    }
    // Guards against an empty check: if no opaque glyph pixel fell in the lowest 100 rows, the
    // loop above would pass without testing anything.
    EXPECT_GT(whiteOverMark, 20);
}

TEST(MovieImageSubtitle, SitsCentredAtItsPositionAndRendersOncePerText)
{
    LMMovieImage image;
    image.setOutputSize(QSizeF(720, 480));
    image.setSubtitlePosition(0.1f);
    image.setSubtitleColor(Qt::yellow);
    QFont font;
    font.setPixelSize(30);
    image.setSubtitleFont(font);

    // Leading blanks and the line break are there on purpose. subtitleImageString must give back
    // the text exactly as it was set, because it marks which text the cached picture belongs to.
    image.setSubtitleCurrentString(QStringLiteral("  Left\n"));
    const Image first = image.currentSubtitleImage();
    ASSERT_FALSE(first.isNull());
    const QRectF extent = first.extent();
    // The position is a share of the output height counted from the bottom: 0.1 * 480 = 48. The
    // room above it is 480 - 48 = 432, the limit checked for the height.
    EXPECT_NEAR(extent.y(), 48, 0.01);
    EXPECT_NEAR(extent.x() + extent.width() / 2, 360, 0.01);
    EXPECT_LE(extent.height(), 432);
    EXPECT_EQ(image.subtitleImageString(), QStringLiteral("  Left\n"));
    // Asked again: the same rendered image.
    EXPECT_EQ(image.currentSubtitleImage().node(), first.node());

    // A long text is cut to the room above the position.
    image.setSubtitlePosition(0.9f);
    image.clearSubtitleCache();
    image.setSubtitleCurrentString(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    // At position 0.9 the picture starts at 432 and 48 rows remain, too few for five lines of 30
    // pixels. The 0.01 allows for 0.9 not being exact in single precision.
    EXPECT_LE(image.currentSubtitleImage().extent().height(), 48.01);

    // Empty text gives nothing; no text gives nothing while a rendered one is cached.
    image.setSubtitleCurrentString(QStringLiteral(""));
    EXPECT_TRUE(image.currentSubtitleImage().isNull());
    // A null QString is the case of no text at all, as opposed to the empty text set above; both
    // must give a null image.
    image.setSubtitleCurrentString(QString());
    EXPECT_TRUE(image.currentSubtitleImage().isNull());
}

TEST(MovieImageSubtitle, KeptImageRefilledWithTheSameTextStillShowsIt)
{
    // A consumer keeps one image and refills it from each new frame's copy; the copy carries
    // no rendered subtitle, so the kept one must not answer its own stale mark with nothing.
    LMMovieImage source;
    source.setOutputSize(QSizeF(320, 240));
    QFont font;
    font.setPixelSize(24);
    source.setSubtitleFont(font);
    source.setSubtitleCurrentString(QStringLiteral("Same"));

    LMMovieImage kept;
    kept.loadReferencedMovieImage(source);
    ASSERT_FALSE(kept.currentSubtitleImage().isNull());
    // By now kept has rendered "Same" and remembers that text, and the copy brings the same text
    // without a picture. Comparing the texts alone would take the missing picture for the current
    // one, so the text has to be rendered again.
    kept.loadReferencedMovieImage(source);
    EXPECT_FALSE(kept.currentSubtitleImage().isNull());
}

TEST_F(MovieImagePipeline, SubtitleStyleChangesThroughTheEffectorRenderAnew)
{
    const auto cached = movie->cached_movie_image();
    effector->setOutputVideoSize(QSizeF(320, 240));
    cached->setSubtitleCurrentString(QStringLiteral("Hello"));
    const Image first = cached->currentSubtitleImage();
    ASSERT_FALSE(first.isNull());
    // Proves that the cache works when nothing changes. Without this, the new nodes found below
    // could simply mean that each call renders again.
    ASSERT_EQ(cached->currentSubtitleImage().node(), first.node());

    QFont font;
    font.setPixelSize(22);
    // The order matters for the last checks: the box must end up blue and the position 0.2. The
    // first entry sets the size already in use and still has to give a new picture, as does
    // updateSubtitle, which changes no setting.
    const std::function<void()> changes[] = {
        [&] { effector->setOutputVideoSize(QSizeF(320, 240)); },
        [&] { effector->setSubtitleFont(font); },
        [&] { effector->setSubtitleColor(Qt::red); },
        [&] { effector->setSubtitleBackgroundColor(Qt::blue); },
        [&] { effector->setSubtitleBackgroundRadius(4); },
        [&] { effector->setSubtitleShadow(LMShadow { QSizeF(2, -2), 3, Qt::black }); },
        [&] { effector->setSubtitlePosition(0.2f); },
        [&] { effector->updateSubtitle(); },
    };
    // Holds on to the earlier picture while the next one is made, so the two nodes exist together
    // and can be told apart by address.
    Image previous = first;
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        const Image again = cached->currentSubtitleImage();
        ASSERT_FALSE(again.isNull()) << i;
        EXPECT_NE(again.node(), previous.node()) << "change " << i << " reused the old picture";
        previous = again;
    }
    // With a background colour the box fills the whole subtitle picture.
    const QRectF extent = previous.extent();
    // Rendered over its own extent, so row 0 is the lowest row of the box. The middle of that row
    // is sampled because the radius of 4 rounds the corners.
    const QImage box = previous.render(extent);
    EXPECT_TRUE(near(at(box, box.width() / 2, 0), { 0, 0, 255, 255 }, 1));
    // 0.2 of the 240 rows is 48, so the last position set is the one in use.
    EXPECT_NEAR(extent.y(), 48, 0.01);
}

TEST_F(MovieImagePipeline, HalfSizePreviewFrameGivesTheSameOutput)
{
    // Crops are given in pixels of the full 64 x 48 frame. On a frame of half the size the same
    // region is (8, 0, 16, 24), so the pipeline has to convert it; taken as it stands, the crop
    // would reach past the smaller frame.
    effector->setCropRect(QRectF(16, 0, 32, 48));
    const QImage full = edited();
    const auto media = mediasOf(quarterClip()).front();
    LMMovieImage preview;
    // Takes the settings from the movie's image, crop included. The frame is then supplied
    // separately at the smaller size.
    preview.loadReferencedMovieImage(*movie->cached_movie_image());
    preview.cache_frame_image_from_ffimage(media->videoFrameImageAtTime(0), QSizeF(32, 24));
    // Without this the test could compare two full-size frames and pass for the wrong reason.
    ASSERT_EQ(preview.originFFImage()->getFrame()->width, 32);
    const QImage half = preview.currentEffectImage().render(QRectF(0, 0, 64, 48));
    for (const QPoint p : { QPoint(8, 40), QPoint(56, 40), QPoint(8, 8), QPoint(56, 8) })
        EXPECT_TRUE(near(at(half, p.x(), p.y()), at(full, p.x(), p.y()), 3)) << p.x() << ", " << p.y();
}

TEST_F(MovieImagePipeline, EffectorPassesSettingsThroughAndByKey)
{
    // A second effector for the same movie. Values written through one must be read through the
    // other, which shows that they live with the movie and not in the effector.
    const auto other = movie->effector();
    effector->setCropRectString(QStringLiteral("{{10, 20}, {640, 360}}"));
    EXPECT_EQ(other->cropRect(), QRectF(10, 20, 640, 360));
    other->setCropRect(QRectF(1, 2, 30, 40));
    EXPECT_EQ(effector->cropRectString(), pf::stringFromRect(QRectF(1, 2, 30, 40)));
    effector->setOutputVideoSizeString(QStringLiteral("{720, 480}"));
    EXPECT_EQ(other->outputVideoSize(), QSizeF(720, 480));
    effector->setOutputVideoSizeString(QStringLiteral("nonsense"));
    // Text that does not parse gives a zero size; the earlier 720 x 480 must not remain.
    EXPECT_EQ(other->outputVideoSize(), QSizeF(0, 0));

    // The archived edit keys read and write by key.
    EXPECT_TRUE(effector->setValueForKey(pf::Value(true), QStringLiteral("hflip")));
    // The value arrives as a double although the setting is a float, and the Boolean, whole-number
    // and text keys are converted to their own types as well.
    EXPECT_TRUE(effector->setValueForKey(pf::Value(90.0), QStringLiteral("rotate")));
    EXPECT_TRUE(effector->setValueForKey(pf::Value(3), QStringLiteral("zoomType")));
    EXPECT_TRUE(effector->setValueForKey(pf::Value(QStringLiteral("Blur")), QStringLiteral("effectName")));
    EXPECT_TRUE(effector->setValueForKey(pf::Value(QStringLiteral("{{0, 0}, {64, 48}}")), QStringLiteral("cropRectString")));
    EXPECT_TRUE(other->hflip());
    EXPECT_FLOAT_EQ(other->rotate(), 90);
    EXPECT_EQ(other->zoomType(), 3);
    EXPECT_EQ(other->effectName(), QStringLiteral("Blur"));
    EXPECT_EQ(other->valueForKey(QStringLiteral("cropRectString")).toString(), pf::stringFromRect(QRectF(0, 0, 64, 48)));
    // Checks that these keys can be read at all; their values depend on defaults that are not the
    // subject here.
    for (const char* key : { "vflip", "saturation", "brightness", "contrast", "hue", "outputVideoSizeString" })
        EXPECT_FALSE(effector->valueForKey(QString::fromUtf8(key)).isNil()) << key;

    // Without a movie: zeros, and setters do nothing.
    const auto empty = LMFFMovieEffector::effectWithMovie(nullptr);
    // An effector made without a movie has nowhere to store a value, so the setter must return
    // quietly and the getter still answer false.
    empty->setHflip(true);
    EXPECT_FALSE(empty->hflip());
    EXPECT_EQ(empty->cropRect(), QRectF());
    EXPECT_TRUE(empty->watermark().isNull());
}

TEST_F(MovieImagePipeline, NoneEditFollowsTheTable)
{
    // A movie just opened must count as unedited, or the single edits below would prove nothing.
    EXPECT_TRUE(movie->isNoneEditEffectImage());
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool unedited;
    };
    QImage mark(4, 4, QImage::Format_RGBA8888_Premultiplied);
    mark.fill(Qt::white);
    // Pairs of cases mark the limits. A crop 1 pixel narrower than the 64 of the frame still
    // counts as none and 2 pixels do not, while the origin alone is not looked at. Brightness may
    // be off by 0.005 but not by 0.02, which is wider than the 0.001 within which no filter is
    // built.
    const Case cases[] = {
        { "crop 1 px narrower", [&] { effector->setCropRect(QRectF(1, 0, 63, 48)); }, true },
        { "crop 2 px narrower", [&] { effector->setCropRect(QRectF(2, 0, 62, 48)); }, false },
        { "crop origin only", [&] { effector->setCropRect(QRectF(5, 5, 64, 48)); }, true },
        { "zoom 3, 16:9 output", [&] {
             // 720 x 405 is exactly 16:9, so the area fills the output and no bars are needed. At
             // 720 x 480 the same zoom type needs bars and therefore counts as an edit.
             effector->setZoomType(3);
             effector->setOutputVideoSize(QSizeF(720, 405));
         }, true },
        { "zoom 3, 720x480", [&] {
             effector->setZoomType(3);
             effector->setOutputVideoSize(QSizeF(720, 480));
         }, false },
        { "zoom 4, 4:3 output", [&] {
             effector->setZoomType(4);
             effector->setOutputVideoSize(QSizeF(640, 480));
         }, true },
        { "zoom 1, any output", [&] {
             // A stretched picture fills whatever output it is given, so even 720 x 100 does not
             // count as an edit.
             effector->setZoomType(1);
             effector->setOutputVideoSize(QSizeF(720, 100));
         }, true },
        { "zoom 5, other aspect", [&] { effector->setOutputVideoSize(QSizeF(64, 64)); }, false },
        { "zoom 5, display aspect", [&] {
             // With a 16:9 display size, a 16:9 output is no edit although the clip's own pixels
             // are 4:3. The display shape decides, not the stored one.
             effector->setDisplaySize(QSizeF(64, 36));
             effector->setOutputVideoSize(QSizeF(640, 360));
         }, true },
        { "zoom 6", [&] { effector->setZoomType(6); }, false },
        { "zoom 9", [&] { effector->setZoomType(9); }, true },
        { "brightness 0.505", [&] { effector->setBrightness(0.505f); }, true },
        { "brightness 0.52", [&] { effector->setBrightness(0.52f); }, false },
        { "saturation", [&] { effector->setSaturation(0.3f); }, false },
        { "hue", [&] { effector->setHue(0.6f); }, false },
        { "contrast", [&] { effector->setContrast(0.3f); }, false },
        { "sharpness", [&] { effector->setSharpness(0.6f); }, false },
        { "named effect", [&] { effector->setEffectName(QStringLiteral("Blur")); }, false },
        { "rotation", [&] { effector->setRotate(0.02f); }, false },
        { "hflip", [&] { effector->setHflip(true); }, false },
        { "vflip", [&] { effector->setVflip(true); }, false },
        { "watermark", [&] { effector->setWatermark(Image::fromQImage(mark)); }, false },
        { "subtitle stream", [&] { movie->setSelectSubtitleStreams(std::set<int64_t> { 0 }); }, false },
    };
    for (const Case& c : cases) {
        // A fresh movie each time: every case is a single edit.
        SetUp();
        // The lambdas reach the effector through the test object when they run, not when the table
        // is built. They therefore change the movie that SetUp has just made, and not the one that
        // was open when the table was written.
        c.edit();
        EXPECT_EQ(movie->isNoneEditEffectImage(), c.unedited) << c.name;
    }
}

TEST_F(MovieImagePipeline, EditedFrameGoesIntoTheWritersFrame)
{
    // Upside-down rows or a lost flip would put blue at the top of the encoder's frame.
    effector->setOutputVideoSize(QSizeF(128, 96));
    // The converter stands in the writer's place: it takes the edited picture and fills a frame of
    // the encoder's size, here twice the clip in both directions.
    LMFFImageColorspaceConverter converter;
    converter.setOutputFormat({ AV_PIX_FMT_RGBA, 128, 96 });
    converter.convertImage(decoded()->currentEffectImage());
    ASSERT_FALSE(converter.isOutputEmpty());
    const QImage out = converter.outputImage();
    // The QImage is read from the top here, unlike with at(): row 10 must be red and row 90 blue.
    // The points lie far from the quarter edges, so scaling cannot mix the colours and exact
    // equality is fair.
    EXPECT_EQ(out.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(10, 90), QColor(0, 0, 255));
    EXPECT_EQ(out.pixelColor(120, 90), QColor(160, 96, 64));
}

TEST(MovieImageRects, ScaleRectHelpers)
{
    // The ratio is taken in single precision, so edges are only close to the exact values.
    const auto expectNear = [](const QRectF& actual, const QRectF& expected) {
        // One thousandth of a pixel is far below anything visible but wide enough for the
        // single-precision ratio.
        EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
        EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
        EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
        EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
    };
    // The smaller of the two ratios is used: 720 / 16 = 45 against 480 / 9 = 53.3. That gives 720
    // x 405, centred at (480 - 405) / 2 = 37.5. For 4:3 the height decides, 480 / 3 = 160, and the
    // result is 640 x 480 at x = 40.
    expectNear(LMMovieImage::scaleRectIn(QRectF(0, 0, 16, 9), QRectF(0, 0, 720, 480)), QRectF(0, 37.5, 720, 405));
    expectNear(LMMovieImage::scaleRectIn(QRectF(0, 0, 4, 3), QRectF(0, 0, 720, 480)), QRectF(40, 0, 640, 480));
    // Pan and scan uses the larger ratio instead: 320 / 640 = 0.5 against 180 / 480 = 0.375. The
    // 320 x 240 result overhangs the 180 rows by 60, so it starts at -30, and the target's own x
    // of 10 is kept.
    expectNear(LMMovieImage::scaleRectPanscan(QRectF(0, 0, 640, 480), QRectF(10, 0, 320, 180)),
        QRectF(10, -30, 320, 240));
    LMMovieImage image;
    // An unknown zoom type returns the picture's rectangle unchanged, while type 1 returns the
    // target's.
    EXPECT_EQ(image.imageRect(QRectF(0, 0, 10, 10), 9, QRectF(0, 0, 50, 50)), QRectF(0, 0, 10, 10));
    EXPECT_EQ(image.imageRect(QRectF(0, 0, 10, 10), 1, QRectF(0, 0, 50, 20)), QRectF(0, 0, 50, 20));
    // A null image passes through as null, with no frame loaded.
    EXPECT_TRUE(image.applyEffectOnImage(Image()).isNull());
}

TEST(MovieImageRects, BothPipelinesPlaceAPictureByZoomTypeAlike)
{
    // A tall picture away from the origin: the place depends only on its size.
    QImage tall(100, 200, QImage::Format_RGBA8888_Premultiplied);
    tall.fill(Qt::white);
    // The offset would show up in the placed extent if either pipeline failed to take the
    // picture's own origin away.
    const Image picture = Image::fromQImage(tall).translated(7, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QRectF out(0, 0, 720, 576);
    struct Row {
        // Each row is run through both pipelines against one expected place, so a rule changed in
        // just one of them fails here.
        const char* name;
        int zoomType;
        QRectF output;
        std::optional<QRectF> expected; // none: nothing of the picture is drawn
    };
    // The picture is 1:2. Kept whole it is scaled by 576 / 200 = 2.88 to 288 x 576 at x = (720 -
    // 288) / 2 = 216. Pan and scan scales by 720 / 100 = 7.2 to 720 x 1440 at y = (576 - 1440) / 2
    // = -432. The NaN rows matter because comparisons with NaN are false, so a plain test for a
    // width of 0 or less lets it through. 1e39 is finite as a double but exceeds the largest
    // float, about 3.4e38.
    const Row rows[] = {
        { "stretch", 1, out, out },
        { "whole picture", 2, out, QRectF(216, 0, 288, 576) },
        { "whole picture, 5", 5, out, QRectF(216, 0, 288, 576) },
        { "16:9 area", 3, out, QRectF(0, 85.5, 720, 405) },
        { "4:3 area", 4, out, QRectF(0, 18, 720, 540) },
        { "pan and scan", 6, out, QRectF(0, -432, 720, 1440) },
        { "offset output", 2, QRectF(10, 20, 720, 576), QRectF(226, 20, 288, 576) },
        { "unknown 0", 0, out, std::nullopt },
        { "unknown 7", 7, out, std::nullopt },
        { "unknown -1", -1, out, std::nullopt },
        { "empty output, stretch", 1, QRectF(), std::nullopt },
        { "empty output, whole picture", 2, QRectF(), std::nullopt },
        { "NaN width, stretch", 1, QRectF(0, 0, nan, 576), std::nullopt },
        { "NaN width, whole picture", 2, QRectF(0, 0, nan, 576), std::nullopt },
        { "NaN edge, pan and scan", 6, QRectF(nan, 0, 720, 576), std::nullopt },
        { "infinite width, stretch", 1, QRectF(0, 0, inf, 576), std::nullopt },
        { "width past single precision", 1, QRectF(0, 0, 1e39, 576), std::nullopt },
    };
    // Left at its defaults and const: the place comes from the arguments alone.
    const LMMovieImage movieImage;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image placed[] = { movieImage.image(picture, row.zoomType, row.output),
            LMFFEffectVideoStream::image(picture, row.zoomType, row.output) };
        for (const Image& image : placed) {
            if (!row.expected) {
                // A null image is required, not merely an empty extent, so that callers can see
                // there is nothing to draw.
                EXPECT_TRUE(image.isNull());
                continue;
            }
            ASSERT_FALSE(image.isNull());
            const QRectF extent = image.extent();
            // Some places fall on half pixels, such as 85.5, and an extent widened or rounded to
            // whole pixels may differ by 0.5.
            EXPECT_NEAR(extent.x(), row.expected->x(), 0.6);
            EXPECT_NEAR(extent.y(), row.expected->y(), 0.6);
            EXPECT_NEAR(extent.width(), row.expected->width(), 0.6);
            EXPECT_NEAR(extent.height(), row.expected->height(), 0.6);
        }
    }
}

} // namespace
