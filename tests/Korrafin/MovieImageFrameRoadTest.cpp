// The direct road of an edited frame: a decoded YUV 4:2:0 frame cropped and scaled straight to
// the output's YUV planes, colour applied at the output size. It must match the general road
// (the edited picture rendered as RGBA, then converted) within 40 dB, and it must be the road
// actually taken for the edits it covers.
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "ImageFilter/ImageNodes.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace mediafixtures;
using pf::image::Image;

namespace {

// The source is 4:3 and even both ways, so its 4:2:0 chroma planes hold exactly 160 x 120 samples.
// 320 also divides by the eight colour bars: each is 40 pixels wide, and the bars' edges fall on
// whole 2 x 2 chroma blocks.
constexpr int kW = 320, kH = 240;

// Size and format must be set before av_frame_get_buffer, which works out the planes from them.
// Rows are aligned to 32, so linesize may exceed the width and readers have to step by linesize.
// The samples are left unset; the caller fills them. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
lmff::FramePtr yuvFrame(int w, int h)
{
    lmff::FramePtr frame = lmff::makeFrame();
    frame->width = w;
    frame->height = h;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 32), 0);
    return frame;
}

// Serves twice: it makes the source frame, and it is the second half of the general road, turning
// the rendered picture into the planes the direct road is measured against. The bytes are read as
// R, G, B, A, so the QImage must have that layout. The callers here give a frame of the picture's
// own size, so nothing is scaled.
void rgbaToYuv(const QImage& rgba, AVFrame* frame)
{
    SwsContext* sws = sws_getContext(rgba.width(), rgba.height(), AV_PIX_FMT_RGBA, frame->width, frame->height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* planes[4] = {rgba.constBits(), nullptr, nullptr, nullptr};
    // RGBA is packed in a single plane, so the other three entries stay empty. The stride comes
    // from the QImage and not from width * 4, because its rows may be padded.
    const int strides[4] = {int(rgba.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, planes, strides, 0, rgba.height(), frame->data, frame->linesize);
    sws_freeContext(sws);
}

// A picture with what video holds: hard colour edges, gradients, fine lines, text.
lmff::FramePtr decodedLikeFrame()
{
    QImage picture(kW, kH, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    // With kW = 320, bar i covers the columns from i * 40 to i * 40 + 39 of the top half; the
    // eight together fill the width without a gap.
    for (int i = 0; i < 8; ++i)
        painter.fillRect(QRect(i * kW / 8, 0, kW / 8, kH / 2), bars[i]);
    QLinearGradient gradient(0, 0, kW, 0);
    gradient.setColorAt(0, QColor(20, 40, 200));
    gradient.setColorAt(0.5, QColor(230, 200, 40));
    gradient.setColorAt(1, QColor(90, 10, 60));
    painter.fillRect(QRect(0, kH / 2, kW, kH / 2), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(250, 250, 250), 1));
    // The lines slant by 40 columns over 100 rows, which gives thin antialiased detail over the
    // gradient. The last ones run past the right edge and are clipped by the painter.
    for (int x = 10; x < kW; x += 14)
        painter.drawLine(x, kH / 2 + 10, x + 40, kH - 10);
    painter.setBrush(QColor(200, 60, 30));
    painter.drawEllipse(QPoint(kW * 3 / 4, kH * 3 / 4), 40, 30);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, kH / 2, kW, 40), Qt::AlignCenter, QStringLiteral("Plenwick 0123"));
    // Drawing has to be finished before rgbaToYuv reads the pixels.
    painter.end();
    lmff::FramePtr frame = yuvFrame(kW, kH);
    rgbaToYuv(picture, frame.get());
    return frame;
}

// Over the planes first..last (all three unless told).
double psnr(const AVFrame* a, const AVFrame* b, int first = 0, int last = 2)
{
    // The squared errors of the chosen planes are pooled before the logarithm. In a 4:2:0 frame
    // luma has four times the samples of one chroma plane, so a call over the three planes is
    // dominated by Y.
    double sum = 0;
    int64_t count = 0;
    for (int p = first; p <= last; ++p) {
        const int w = p == 0 ? a->width : a->width / 2, h = p == 0 ? a->height : a->height / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each frame is stepped by its own linesize, since two frames of the same width
                // may still be padded differently.
                const double d = double(a->data[p][y * a->linesize[p] + x]) - b->data[p][y * b->linesize[p] + x];
                sum += d * d;
                ++count;
            }
    }
    const double mse = sum / double(count);
    // Equal planes would divide by zero, so they are reported as 99. For scale, 40 dB is a mean
    // squared error of 65025 / 10000 = 6.5, or about 2.55 levels of 255 in a typical sample.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One edit and the road it should take. The edit runs after the common settings of the loop and so
// overrides them; direct is the result expected from renderFrameDirect.
struct Case {
    const char* name;
    QSize output;
    std::function<void(LMMovieImage&)> edit;
    bool direct;
};

} // namespace

// Both results come from the same edited picture, so a difference can only come from the road and
// not from the settings. The road taken is checked apart from the pixels: a direct road that
// silently declined an edit would still match the general one.
TEST(MovieImageFrameRoad, MatchesTheGeneralRoadWithin40dB)
{
    const lmff::FramePtr decoded = decodedLikeFrame();
    const Case cases[] = {
        {"crop, fit and colour controls", {352, 240},
         [](LMMovieImage& i) {
             // The crop of 288 x 216 is still 4:3. Kept whole in 352 x 240 it is scaled by 240 /
             // 216 to 320 x 240, which leaves black bars of 16 columns at the left and right.
             i.setCropRect(QRectF(16, 12, 288, 216));
             i.setZoomType(2);
             i.setSaturation(0.65f);
             i.setBrightness(0.525f);
             i.setContrast(0.3f);
         },
         true},
        {"stretch, both flips and hue", {720, 480},
         [](LMMovieImage& i) {
             // Stretching 200 x 180 to 720 x 480 scales by 3.6 across and about 2.67 down, so the
             // two directions cannot share one factor.
             i.setCropRect(QRectF(40, 20, 200, 180));
             i.setZoomType(1);
             i.setHflip(true);
             i.setVflip(true);
             i.setHue(0.7f);
         },
         true},
        {"reduced, monochrome effect", {176, 144},
         [](LMMovieImage& i) { i.setEffectName(QStringLiteral("Monochrome")); }, true},
        {"monochrome and exposure, clear bars", {320, 320},
         [](LMMovieImage& i) {
             i.setEffectName(QStringLiteral("Blackout B&W"));
             i.setFillBlackBackground(false);
         },
         true},
        {"colour controls effect, 16:9 area", {640, 480},
         [](LMMovieImage& i) {
             i.setZoomType(3);
             i.setEffectName(QStringLiteral("1960"));
         },
         true},
        {"16:9 area of odd height and place, colour", {720, 480},
         [](LMMovieImage& i) {
             // The 16:9 area of a 720 x 480 output is 720 x 405 and starts at (480 - 405) / 2 =
             // 37.5. Neither its height nor its place fits whole chroma rows, which are two luma
             // rows high.
             i.setZoomType(3);
             i.setContrast(0.3f);
         },
         true},
        {"odd place between clear bars, vertical flip", {302, 240},
         [](LMMovieImage& i) {
             // Kept whole, the square crop becomes 240 x 240 and starts at column (302 - 240) / 2
             // = 31. An odd column splits a chroma sample between picture and bar.
             i.setCropRect(QRectF(20, 10, 200, 200));
             i.setVflip(true);
             i.setFillBlackBackground(false);
         },
         true},
        // Quarter turns are scaled upright and turned on the planes.
        {"quarter turn", {320, 240}, [](LMMovieImage& i) { i.setRotate(90); }, true},
        {"three-quarter turn, mirrored, colour controls", {720, 480},
         [](LMMovieImage& i) {
             i.setRotate(270);
             i.setHflip(true);
             i.setSaturation(0.65f);
             i.setBrightness(0.525f);
             i.setContrast(0.3f);
         },
         true},
        {"cropped, stretched, upside-down quarter turn", {352, 240},
         [](LMMovieImage& i) {
             i.setCropRect(QRectF(40, 20, 200, 180));
             i.setZoomType(1);
             i.setVflip(true);
             i.setRotate(-90);
         },
         true},
        {"quarter turn at an odd place between clear bars, monochrome", {301, 240},
         [](LMMovieImage& i) {
             i.setRotate(90);
             i.setEffectName(QStringLiteral("Monochrome"));
             i.setFillBlackBackground(false);
         },
         true},
        // Any other turn is not a scale, and a light depends on the place: the general road draws these.
        {"rotation", {320, 240}, [](LMMovieImage& i) { i.setRotate(30); }, false},
        {"spot light", {640, 480}, [](LMMovieImage& i) { i.setEffectName(QStringLiteral("SpotLight")); }, false},
    };
    // A new LMMovieImage is built for each case, so no setting carries over from the case before.
    // The decoded frame is shared by them and must not be changed here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMMovieImage image;
        image.setOriginSize(QSizeF(kW, kH));
        image.setDisplaySize(QSizeF(kW, kH));
        image.setCropRect(QRectF(0, 0, kW, kH));
        image.setOutputSize(QSizeF(c.output));
        // Has to follow the defaults above, or the full-frame crop would overwrite the case's own
        // crop.
        c.edit(image);
        image.cache_frame_image_reference(LMFFImage::imageWithFrame(decoded.get()));
        const Image edited = image.currentEffectImage();
        const QRectF rect(QPointF(0, 0), QSizeF(c.output));

        lmff::FramePtr direct = yuvFrame(c.output.width(), c.output.height());
        // For the last two cases the expected answer is false: the direct road must decline them
        // and leave them to the general road.
        EXPECT_EQ(pf::image::renderFrameDirect(*edited.node(), direct.get(), pf::image::pixelRect(rect)), c.direct);
        // Must succeed whichever road is taken. It writes the same frame again, so the comparison
        // below measures what renderToFrame gives, not the earlier direct call.
        ASSERT_TRUE(edited.renderToFrame(direct.get(), rect));

        lmff::FramePtr general = yuvFrame(c.output.width(), c.output.height());
        rgbaToYuv(edited.render(rect), general.get());
        const double db = psnr(direct.get(), general.get());
        // Holds for the two cases of the general road too, where it checks that renderToFrame's
        // own conversion agrees with the one in rgbaToYuv.
        EXPECT_GE(db, 40.0);
        std::printf("%-40s %.1f dB\n", c.name, db);
    }
}

TEST(MovieImageFrameRoad, ExportSharesTheDecodersFrameWithoutACopy)
{
    // Not const, unlike in the other tests, because it is unreferenced and replaced below to act
    // as a decoder moving on.
    lmff::FramePtr decoded = decodedLikeFrame();
    LMMovieImage cached;
    cached.setOriginSize(QSizeF(kW, kH));
    cached.setCropRect(QRectF(0, 0, kW, kH));
    cached.setOutputSize(QSizeF(kW, kH));
    cached.cache_frame_image_reference(LMFFImage::imageWithFrame(decoded.get()));
    const auto referenced = std::static_pointer_cast<LMMovieImage>(cached.getReferencedMovieImage());
    // Both images are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(cached.originFFImage() && referenced->originFFImage());
    // The same pixels: the decoder's buffer, not a copy.
    EXPECT_EQ(cached.originFFImage()->getFrame()->data[0], decoded->data[0]);
    // The address must still be the decoder's after the second hand-over, from the cached image to
    // the one made by getReferencedMovieImage.
    EXPECT_EQ(referenced->originFFImage()->getFrame()->data[0], decoded->data[0]);
    const QImage before = referenced->currentEffectImage().render(QRectF(0, 0, kW, kH));

    // The decoder moves on (its frame unreferenced and refilled); the shared picture stays.
    av_frame_unref(decoded.get());
    decoded = decodedLikeFrame();
    // The luma of the new frame is blanked, padding included. If the shared picture still looked
    // at the decoder's frame, or its old buffer had been released and used again, the render below
    // would differ from the first.
    std::memset(decoded->data[0], 0, size_t(decoded->linesize[0]) * kH);
    EXPECT_EQ(referenced->currentEffectImage().render(QRectF(0, 0, kW, kH)), before);
}

TEST(MovieImageFrameRoad, AnExportingMovieShowsTheSamePictureAsPreview)
{
    // Opens a separate movie for each mode with the same crop and saturation, so the export flag
    // is the one thing that differs between the two pictures.
    const auto movieOf = [](bool exporting) {
        auto movie = std::make_shared<LMFFMovie>();
        movie->openMedias(mediasOf(videoAudioChapters()));
        movie->effector()->setCropRect(QRectF(32, 24, 256, 192));
        movie->effector()->setSaturation(0.7f);
        movie->setExportMovie(exporting);
        return movie;
    };
    QImage pictures[2];
    for (int exporting = 0; exporting < 2; ++exporting) {
        const auto movie = movieOf(exporting == 1);
        // The handler writes to a local picture by reference and has to run before the call
        // returns. If it is not called, the picture stays null and the ASSERT after the loop
        // reports it.
        movie->decodeImageAtTime(2000000, [&](const std::shared_ptr<LMMovieImageInterface>& image) {
            pictures[exporting] = image->currentEffectImage().render(QRectF(0, 0, 320, 240));
        });
    }
    ASSERT_FALSE(pictures[0].isNull());
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    double sum = 0;
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width() * 4; ++x) {
            const double d = double(pictures[0].constScanLine(y)[x]) - pictures[1].constScanLine(y)[x];
            sum += d * d;
        }
    // The mean is taken over the four bytes of each pixel. Below 1.0 it is better than about 48
    // dB, so rounding differences pass but a shifted crop or a lost saturation would not.
    EXPECT_LT(sum / (pictures[0].width() * pictures[0].height() * 4.0), 1.0);
}

// A frame whose size or sample aspect changes mid-stream keeps its own aspect: a 16:9 frame in
// a 4:3 stream fitted into a 4:3 output gets bars, on both roads, instead of being stretched.
TEST(MovieImageFrameShape, AFrameOfAnotherShapeKeepsItsOwnAspect)
{
    // The picture is plain red, so a sample near the top edge tells whether it was stretched there
    // (red) or fitted between bars (black).
    struct ShapeCase {
        const char* name;
        int width, height;
        AVRational sar;
        bool bars;
    };
    // 320 x 180 square pixels are 16:9, and so are 320 x 240 pixels of 4:3 aspect, since 320 * 4 /
    // 3 : 240 is 16:9. Both come out 180 rows high in the 240-row output, with bars of 30 rows. An
    // aspect of 0/1 is FFmpeg's value for unknown and must fall back to the stream's shape.
    const ShapeCase cases[] = {
        {"the stream's own shape", 320, 240, {1, 1}, false},
        {"16:9 pixels", 320, 180, {1, 1}, true},
        {"wide sample aspect", 320, 240, {4, 3}, true},
        {"unknown sample aspect", 320, 240, {0, 1}, false},
    };
    for (const ShapeCase& c : cases) {
        // Export takes the frame by reference and preview goes through
        // cache_frame_image_from_ffimage; both entries have to keep the frame's own aspect.
        for (const bool exporting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (exporting ? ", export" : ", preview"));
            QImage red(c.width, c.height, QImage::Format_RGBA8888);
            red.fill(QColor(255, 0, 0));
            lmff::FramePtr frame = yuvFrame(c.width, c.height);
            rgbaToYuv(red, frame.get());
            // Set before the frame is wrapped, since the shape has to be read from the frame and
            // not from the stream's settings below.
            frame->sample_aspect_ratio = c.sar;

            LMMovieImage image;
            image.setOriginSize(QSizeF(kW, kH));
            image.setOriginSampleAspect(1.0);
            image.setDisplaySize(QSizeF(324, 240));
            image.setCropRect(QRectF(0, 0, kW, kH));
            image.setOutputSize(QSizeF(kW, kH));
            image.setZoomType(2);
            if (exporting)
                image.cache_frame_image_reference(LMFFImage::imageWithFrame(frame.get()));
            else
                image.cache_frame_image_from_ffimage(LMFFImage::imageWithFrame(frame.get()));
            const QImage out = image.currentEffectImage().render(QRectF(0, 0, kW, kH));
            ASSERT_FALSE(out.isNull());
            // Row 4 lies well inside a 30-row bar. It also clears the slight bars that the 324 x
            // 240 display size could cause: 320 / 324 * 240 is about 237 rows, or less than 2 rows
            // at each edge.
            const QRgb top = out.pixel(kW / 2, 4), middle = out.pixel(kW / 2, kH / 2);
            EXPECT_GT(qRed(middle), 200);
            if (c.bars)
                EXPECT_LT(qRed(top), 30) << "stretched over the bars";
            else
                EXPECT_GT(qRed(top), 200);
        }
    }
}

// An edited frame made in a disc's frame (720 x 480 or 576, shown at 4:3 or 16:9) from the
// record's output size takes the direct road in one placement, bars and all, and matches the
// general road.
TEST(MovieImageFrameRoad, AnEditedFrameGoesStraightIntoADiscsFrame)
{
    // The disc's pixels are not square, so the output is scaled by different factors across and
    // down. On a 16:9 NTSC disc the 640 of 854 columns that hold the picture become about 540 of
    // 720, with bars of about 90.
    const lmff::FramePtr decoded = decodedLikeFrame();
    struct DiscCase {
        const char* name;
        QSizeF output; // the record's output, as the preview shows it
        LMOutputFrame frame;
    };
    const DiscCase cases[] = {
        { "4:3 on a 4:3 NTSC disc", { 640, 480 }, { { 720, 480 }, 4.0 / 3.0 } },
        { "4:3 on a 4:3 PAL disc", { 640, 480 }, { { 720, 576 }, 4.0 / 3.0 } },
        { "4:3 between bars on a 16:9 NTSC disc", { 854, 480 }, { { 720, 480 }, 16.0 / 9.0 } },
        { "4:3 between bars on a 16:9 PAL disc", { 854, 480 }, { { 720, 576 }, 16.0 / 9.0 } },
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.name);
        LMMovieImage image;
        image.setOriginSize(QSizeF(kW, kH));
        image.setDisplaySize(QSizeF(kW, kH));
        image.setCropRect(QRectF(0, 0, kW, kH));
        image.setOutputSize(c.output);
        image.setZoomType(2);
        // A small brightness change makes the colour step take part as well as the placement.
        image.setBrightness(0.55f);
        image.cache_frame_image_reference(LMFFImage::imageWithFrame(decoded.get()));
        const Image edited = image.currentEffectImageInFrame(c.frame);
        const QRectF rect(QPointF(0, 0), QSizeF(c.frame.pixels));
        // The picture must already cover the whole disc frame, bars included; otherwise some
        // samples of the direct frame would have no source.
        ASSERT_EQ(edited.extent(), rect);

        lmff::FramePtr direct = yuvFrame(c.frame.pixels.width(), c.frame.pixels.height());
        EXPECT_TRUE(pf::image::renderFrameDirect(*edited.node(), direct.get(), pf::image::pixelRect(rect)));
        lmff::FramePtr general = yuvFrame(c.frame.pixels.width(), c.frame.pixels.height());
        rgbaToYuv(edited.render(rect), general.get());
        EXPECT_GE(psnr(direct.get(), general.get()), 40.0);
    }
}

// The colour step of the direct road works on the YUV samples; for every colour matrix an edit
// can make, scaled and over black, its Y, U and V must be what the RGBA road gives, including
// where saturation or contrast push the colour bars out of the RGB range (clamped per channel).
TEST(MovieImageFrameRoad, ColourEditsMatchTheGeneralRoadPerPlane)
{
    const lmff::FramePtr decoded = decodedLikeFrame();
    struct ColourCase {
        const char* name;
        std::function<Image(const Image&)> edit;
        // The limit in dB for each plane on its own. A case that names none gets 40.
        double bound = 40.0;
    };
    // Several of these leave the RGB range. White with brightness +0.05 and contrast 1.2 becomes
    // (1.05 - 0.5) * 1.2 + 0.5 = 1.16 and has to be clamped to 1, which a plain matrix on YUV
    // samples would miss.
    const ColourCase cases[] = {
        { "saturation 1.3, brightness +0.05, contrast 1.2",
            [](const Image& i) { return i.colorControls(1.3f, 0.05f, 1.2f); } },
        { "saturation 1.3, brightness -0.05, contrast 1.2",
            [](const Image& i) { return i.colorControls(1.3f, -0.05f, 1.2f); } },
        { "saturation 0.65, brightness +0.05, contrast 0.8",
            [](const Image& i) { return i.colorControls(0.65f, 0.05f, 0.8f); } },
        { "saturation 2", [](const Image& i) { return i.colorControls(2.f, 0.f, 1.f); } },
        { "grey", [](const Image& i) { return i.colorControls(0.f, 0.f, 1.f); } },
        { "hue +0.7", [](const Image& i) { return i.hueAdjust(0.7f); } },
        { "hue -2", [](const Image& i) { return i.hueAdjust(-2.f); } },
        { "exposure +1", [](const Image& i) { return i.exposureAdjust(1.f); } },
        { "exposure -1", [](const Image& i) { return i.exposureAdjust(-1.f); } },
        // A gain too large for the fixed-point form (3.5): the general road rounds to bytes before
        // the gain, and its error grows with it.
        { "exposure +1.8", [](const Image& i) { return i.exposureAdjust(1.8f); }, 38.0 },
        { "invert", [](const Image& i) { return i.colorInvert(); } },
        { "sepia", [](const Image& i) { return i.sepiaTone(1.f); } },
        { "half sepia", [](const Image& i) { return i.sepiaTone(0.5f); } },
        { "colour controls then hue",
            [](const Image& i) { return i.colorControls(1.3f, 0.05f, 1.2f).hueAdjust(1.f); } },
    };
    // Scaled, and cropped unscaled to a width whose chroma rows end in part of the kernel's group
    // of eight samples (the bars' edges stay on whole 2 x 2 blocks in both).
    struct Place {
        // 352 columns give 176 chroma samples, exactly 22 groups of eight. 296 give 148, which is
        // 18 groups and a rest of four, so the end of a row is covered too.
        QSize output;
        QRectF crop;
    };
    for (const Place& place :
        { Place { { 352, 240 }, QRectF(0, 0, kW, kH) }, Place { { 296, 240 }, QRectF(0, 0, 296, kH) } }) {
        const QSize output = place.output;
        for (const ColourCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(output.width()));
            const QRectF rect(QPointF(0, 0), QSizeF(output));
            const Image picture
                = Image::fromFrame(decoded.get())
                      .cropped(place.crop)
                      .scaled(output.width() / place.crop.width(), output.height() / place.crop.height());
            // The edit is applied to the picture alone and the black is laid under it afterwards;
            // in the other order an edit such as invert would change the background as well.
            const Image edited = c.edit(picture).over(Image::withColor({ 0, 0, 0, 1 })).cropped(rect);
            lmff::FramePtr direct = yuvFrame(output.width(), output.height());
            ASSERT_TRUE(pf::image::renderFrameDirect(*edited.node(), direct.get(), pf::image::pixelRect(rect)));
            lmff::FramePtr general = yuvFrame(output.width(), output.height());
            rgbaToYuv(edited.render(rect), general.get());
            // Measured plane by plane, because in a pooled figure the many luma samples could hide
            // a chroma error.
            for (int plane = 0; plane < 3; ++plane) {
                const double db = psnr(direct.get(), general.get(), plane, plane);
                EXPECT_GE(db, c.bound) << "plane " << plane;
                std::printf("%-48s %dx%d  %c %.1f dB\n", c.name, output.width(), output.height(), "YUV"[plane], db);
            }
        }
    }
}
