// The older edited-frame pipeline: frame conversion into its RGBA buffer, the caller's buffer,
// fitting, colour filters, the edited picture and the cached text subtitle.
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMFFEffectVideoStream.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Image/VEAlphaFilter.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using pf::image::Image;

namespace {

using FramePtr = std::unique_ptr<AVFrame, lmff::FrameDeleter>;

// An RGBA frame whose pixels come from the function (straight colours, top row first).
FramePtr rgbaFrame(int width, int height, const std::function<QColor(int x, int y)>& colorAt)
{
    // Size and format must be set before the buffer is requested, since FFmpeg works out the
    // planes and row lengths from them. The frame owns its buffer, and the deleter releases both.
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_RGBA;
    // A fatal assertion needs a function returning void, so a failed allocation is only recorded
    // here.
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by linesize because FFmpeg may pad them beyond width * 4 bytes.
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            const QColor c = colorAt(x, y);
            row[4 * x] = uint8_t(c.red());
            row[4 * x + 1] = uint8_t(c.green());
            row[4 * x + 2] = uint8_t(c.blue());
            // Frames are opaque throughout; the alpha of the supplied colour is ignored.
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

FramePtr flatFrame(int width, int height, const QColor& color)
{
    return rgbaFrame(width, height, [&](int, int) { return color; });
}

// Left half red, right half blue.
FramePtr halvesFrame(int width, int height)
{
    return rgbaFrame(width, height, [&](int x, int) { return x < width / 2 ? QColor(Qt::red) : QColor(Qt::blue); });
}

QColor pixel(const QImage& picture, int x, int y)
{
    return picture.pixelColor(x, y);
}

// Compares red, green and blue only. A failure also prints the actual colour's hex name, since a
// single channel says little.
void expectColor(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

void expectNearRect(const QRectF& actual, const QRectF& expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A stream showing the whole frame at its own size, stretched into the output.
std::shared_ptr<LMFFEffectVideoStream> plainStream(const AVFrame* frame)
{
    // Crop, output and zoom are set before the frame is written. Tests go on to change them on the
    // returned stream and render again without writing the frame a second time, so settings take
    // effect when the picture is built.
    auto stream = std::make_shared<LMFFEffectVideoStream>();
    stream->setCropRect(QRectF(0, 0, frame->width, frame->height));
    stream->setOutputSize(QSizeF(frame->width, frame->height));
    stream->setZoomType(1);
    stream->writeFrame(frame);
    return stream;
}

QImage rendered(LMFFEffectVideoStream& stream)
{
    const Image image = stream.currentEffectImage();
    EXPECT_FALSE(image.isNull());
    // Renders exactly the output rectangle, so parts of a picture that overhang it are cut and the
    // result has the output's size.
    return image.render(QRectF(QPointF(0, 0), stream.outputSize()));
}

} // namespace

TEST(EffectVideoStreamFrames, ConvertsIntoRgbaRowsPaddedToEightPixels)
{
    LMFFEffectVideoStream stream;
    EXPECT_EQ(stream.data_image()->format(), AV_PIX_FMT_RGBA);

    const auto wide = flatFrame(1919, 4, QColor(10, 20, 30));
    stream.writeFrame(wide.get());
    const auto image = stream.originImage();
    EXPECT_EQ(image->width(), 1919);
    EXPECT_EQ(image->height(), 4);
    // 1919 pixels are padded to 1920, the next multiple of eight, and 1920 * 4 is 7680 bytes.
    EXPECT_EQ(image->bytes_per_row(), 7680);
    EXPECT_GE(image->data().size(), 7680 * 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image->data().constData());
    // The last pixel of the last row: it is only right if the row length and the final column both
    // are.
    EXPECT_EQ(bytes[7680 * 3 + 4 * 1918], 10);
    EXPECT_EQ(bytes[7680 * 3 + 4 * 1918 + 2], 30);

    // the display size decides the converted size; the buffer only grows
    stream.setFrameDisplaySize(QSizeF(15.6, 2.4));
    stream.writeFrame(wide.get());
    // 15.6 by 2.4 rounds to 16 by 2. Sixteen is already a multiple of eight, so a row takes 64
    // bytes without padding.
    EXPECT_EQ(stream.data_image()->width(), 16);
    EXPECT_EQ(stream.data_image()->height(), 2);
    EXPECT_EQ(stream.data_image()->bytes_per_row(), 64);
    EXPECT_GE(stream.data_image()->data().size(), 7680 * 4);

    // a display size under one pixel means the coded size
    stream.setFrameDisplaySize(QSizeF(0.5, 100));
    // Only the width is under one here; the height of 100 doesn't prevent the fallback to the
    // coded 6 by 4.
    const auto yuv = [] {
        FramePtr frame(av_frame_alloc());
        frame->width = 6;
        frame->height = 4;
        frame->format = AV_PIX_FMT_YUV420P;
        EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
        // a saturated red in limited-range BT.601
        memset(frame->data[0], 81, size_t(frame->linesize[0]) * 4);
        // In 4:2:0 the chroma planes have half the rows, two for a height of four. Whole rows are
        // filled, padding included.
        memset(frame->data[1], 90, size_t(frame->linesize[1]) * 2);
        memset(frame->data[2], 240, size_t(frame->linesize[2]) * 2);
        return frame;
    }();
    stream.writeFrame(yuv.get());
    EXPECT_EQ(stream.data_image()->width(), 6);
    // Six pixels pad to eight, hence 32 bytes.
    EXPECT_EQ(stream.data_image()->bytes_per_row(), 32);
    // Reads the bottom right corner; the wider tolerance of 6 absorbs rounding in the YUV to RGB
    // conversion.
    expectColor(stream.originImage()->cgImageRef().pixelColor(5, 3), QColor(255, 0, 0), 6);
}

TEST(EffectVideoStreamFrames, IgnoresFramesItCannotConvert)
{
    LMFFEffectVideoStream stream;
    const auto frame = flatFrame(8, 8, Qt::green);
    stream.writeFrame(frame.get());
    // Every frame offered below has another width, so a width still at 8 proves that none was
    // taken.
    ASSERT_EQ(stream.data_image()->width(), 8);

    stream.writeFrame(nullptr);
    // Has a size and format but no pixel buffer, so there is nothing to read from.
    FramePtr empty(av_frame_alloc());
    empty->width = 4;
    empty->height = 4;
    empty->format = AV_PIX_FMT_RGBA;
    stream.writeFrame(empty.get());
    auto odd = flatFrame(4, 4, Qt::red);
    // Set only after the buffer exists, because allocation needs a valid format. This leaves real
    // pixels with an unknown layout.
    odd->format = AV_PIX_FMT_NONE;
    stream.writeFrame(odd.get());
    EXPECT_EQ(stream.data_image()->width(), 8);

    // a planar target would be written past its single buffer
    stream.data_image()->setFormat(AV_PIX_FMT_YUV420P);
    // This frame is itself fine and would set the width to 40; the target format alone is the
    // reason to skip it.
    stream.writeFrame(flatFrame(40, 40, Qt::red).get());
    EXPECT_EQ(stream.data_image()->width(), 8);
}

TEST(EffectVideoStreamFrames, AnEarlierPictureKeepsItsFrameWhenTheNextArrives)
{
    const auto red = flatFrame(8, 4, Qt::red);
    auto stream = plainStream(red.get());
    const QImage first = stream->originImage()->cgImageRef();
    // Kept unrendered until the blue frame has been written. If it still referred to a buffer the
    // stream reuses, it would then come out blue.
    const Image firstEdited = stream->currentEffectImage();
    stream->writeFrame(flatFrame(8, 4, Qt::blue).get());
    expectColor(first.pixelColor(2, 2), Qt::red, 0);
    expectColor(firstEdited.render(QRectF(0, 0, 8, 4)).pixelColor(2, 2), Qt::red, 0);
    expectColor(rendered(*stream).pixelColor(2, 2), Qt::blue, 0);
}

TEST(EffectVideoStreamFrames, CopiesEachFrameIntoTheCallersBuffer)
{
    LMFFEffectVideoStream stream;
    const auto frame = flatFrame(10, 3, QColor(1, 2, 3));
    // Minus one can't be a real request, so it would reveal that the provider was never called.
    int64_t askedSize = -1;
    auto buffer = std::make_shared<QByteArray>(10, '\xff');
    // The provider gets the needed byte count and returns the buffer to fill. Filling it with 0xEE
    // first makes bytes copied from the frame easy to tell from untouched ones.
    stream.writeFrame(frame.get(), [&](int64_t size) {
        askedSize = size;
        buffer->resize(qsizetype(size));
        buffer->fill('\xee');
        return buffer;
    });
    // Ten pixels pad to sixteen, so three rows take 16 * 4 * 3 = 192 bytes.
    EXPECT_EQ(askedSize, 16 * 4 * 3);
    EXPECT_EQ(stream.dataBuffer(), buffer);
    EXPECT_EQ(buffer->at(0), 1);
    EXPECT_EQ(buffer->at(2), 3);
    // the origin image shows the caller's bytes
    auto origin = stream.originImage();
    EXPECT_NE(origin, stream.data_image());
    // Equal addresses show that the bytes are shared, not copied. constData is used because a
    // non-const access could detach the array and change the address.
    EXPECT_EQ(origin->data().constData(), buffer->constData());
    // The visible width stays 10, without the padding.
    EXPECT_EQ(origin->width(), 10);

    // a short buffer takes what fits; nothing is written past it
    auto shortBuffer = std::make_shared<QByteArray>(6, '\0');
    // This provider ignores the 192 bytes asked for and hands back six.
    stream.writeFrame(frame.get(), [&](int64_t) { return shortBuffer; });
    EXPECT_EQ(shortBuffer->size(), 6);
    // Byte 4 is the red of the second pixel, so copying went on into the part that fits.
    EXPECT_EQ(shortBuffer->at(4), 1);

    // without a provider the caller's buffer is dropped
    stream.writeFrame(frame.get());
    EXPECT_FALSE(stream.dataBuffer());
    EXPECT_EQ(stream.originImage(), stream.data_image());
}

TEST(EffectVideoStreamFitting, PlacesThePictureByZoomType)
{
    const QRectF out(0, 0, 720, 576);
    const QRectF wide(0, 0, 1024, 576);
    struct Case {
        int zoomType;
        QRectF picture;
        QRectF expected;
    };
    // Type 1 stretches to the output. Type 2 scales 1024 x 576 to 720 x 405 and centres it: (576 -
    // 405) / 2 = 85.5. Type 5 scales 100 x 200 to the full height, 288 x 576, at x = 216. Types 3
    // and 4 turn a square into 16:9 and 4:3 boxes of width 720. Type 6 fills the output: 360 x 576
    // doubles to 720 x 1152 and overhangs by 288 at each end.
    const Case cases[] = {
        { 1, wide, out },
        { 2, wide, QRectF(0, 85.5, 720, 405) },
        { 5, QRectF(0, 0, 100, 200), QRectF(216, 0, 288, 576) },
        { 3, QRectF(0, 0, 100, 100), QRectF(0, 85.5, 720, 405) },
        { 4, QRectF(0, 0, 100, 100), QRectF(0, 18, 720, 540) },
        { 6, QRectF(0, 0, 360, 576), QRectF(0, -288, 720, 1152) },
    };
    for (const Case& c : cases) {
        QImage picture(int(c.picture.width()), int(c.picture.height()), QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        const Image fitted = LMFFEffectVideoStream::image(Image::fromQImage(picture), c.zoomType, out);
        ASSERT_FALSE(fitted.isNull()) << c.zoomType;
        SCOPED_TRACE(c.zoomType);
        // The tolerance of 0.6 leaves room for edges on half pixels, such as 85.5, to land on
        // whole ones.
        expectNearRect(fitted.extent(), c.expected, 0.6);
    }
    QImage picture(10, 10, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    // Zoom types outside 1 to 6 give a null image; the values just below and just above the range
    // are both tried.
    for (int unknown : { 0, 7, -1 })
        EXPECT_TRUE(LMFFEffectVideoStream::image(Image::fromQImage(picture), unknown, out).isNull()) << unknown;

    // Position and size are scaled alike: x and width by 2, y and height by 0.5.
    EXPECT_EQ(LMFFEffectVideoStream::scaleRect(QRectF(1, 2, 3, 4), 2, 0.5f), QRectF(2, 1, 6, 2));
    expectNearRect(LMFFEffectVideoStream::scaleRectIn(QRectF(0, 0, 16, 9), out), QRectF(0, 85.5, 720, 405));
    // The factors are 720 / 360 = 2 and 576 / 360 = 1.6. Panscan takes the larger, giving 720 x
    // 720, and centring puts y at (576 - 720) / 2 = -72.
    expectNearRect(LMFFEffectVideoStream::scaleRectPanscan(QRectF(0, 0, 360, 360), QRectF(0, 0, 720, 576)),
        QRectF(0, -72, 720, 720));
}

TEST(EffectVideoStreamFilters, MapsTheColourSettingsOntoFilterValues)
{
    using namespace pf::image;
    LMFFEffectVideoStream stream;
    // With untouched settings the filters hold neutral values: saturation and contrast 1,
    // brightness and hue angle 0.
    auto filters = stream.colorFilter();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0]->name(), QStringLiteral("ColorControls"));
    EXPECT_DOUBLE_EQ(filters[0]->number(kInputSaturationKey), 1);
    EXPECT_DOUBLE_EQ(filters[0]->number(kInputBrightnessKey), 0);
    EXPECT_DOUBLE_EQ(filters[0]->number(kInputContrastKey), 1);
    EXPECT_EQ(filters[1]->name(), QStringLiteral("HueAdjust"));
    EXPECT_DOUBLE_EQ(filters[1]->number(kInputAngleKey), 0);

    stream.setSaturation(0.25f);
    stream.setBrightness(0.75f);
    stream.setContrast(0.5f);
    stream.setHue(1.0f);
    stream.setSharpness(0.7f);
    filters = stream.effectFilter();
    // Fatal, because the third entry is indexed below.
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_NEAR(filters[0]->number(kInputSaturationKey), 0.5, 1e-6);
    // Brightness 0.75 arrives as 0.5, which fits 2 * 0.75 - 1 and makes 0.5 the neutral setting.
    // Sharpness 0.7 becomes 0.4 in the same way.
    EXPECT_NEAR(filters[0]->number(kInputBrightnessKey), 0.5, 1e-6);
    EXPECT_NEAR(filters[0]->number(kInputContrastKey), 2.0, 1e-6);
    // The tolerance is tight enough to tell 3.14 from pi, so a full hue setting means exactly the
    // shorter number.
    EXPECT_NEAR(filters[1]->number(kInputAngleKey), 3.14, 1e-5);
    EXPECT_EQ(filters[2]->name(), QStringLiteral("SharpenLuminance"));
    EXPECT_NEAR(filters[2]->number(kInputSharpnessKey), 0.4, 1e-6);

    // So close to the middle value 0.5 that no sharpening filter is expected.
    stream.setSharpness(0.5005f);
    EXPECT_EQ(stream.colorFilter().size(), 2u);
}

TEST(EffectVideoStreamPicture, CropsFlipsAndFitsIntoABlackOutput)
{
    const auto frame = halvesFrame(16, 8);
    auto stream = plainStream(frame.get());
    QImage out = rendered(*stream);
    // Tolerance 0 works throughout this test because the frame has flat areas and the points lie
    // away from the colour border.
    expectColor(pixel(out, 2, 4), Qt::red, 0);
    expectColor(pixel(out, 13, 4), Qt::blue, 0);

    stream->setHflip(true);
    out = rendered(*stream);
    expectColor(pixel(out, 2, 4), Qt::blue, 0);
    expectColor(pixel(out, 13, 4), Qt::red, 0);
    // Undone so that the next steps depend on the crop and fit alone.
    stream->setHflip(false);

    // the left half only, stretched over the output
    stream->setCropRect(QRectF(0, 0, 8, 8));
    out = rendered(*stream);
    // Column 13 of the output comes from about column 6 of the crop, which is red. Without the
    // crop it would be blue, as in the first check.
    expectColor(pixel(out, 13, 4), Qt::red, 0);

    // fitted whole into a wider output: black bars beside it
    stream->setCropRect(QRectF(0, 0, 16, 8));
    stream->setOutputSize(QSizeF(32, 8));
    stream->setZoomType(2);
    // The 16 x 8 picture already has the output's height, so it keeps its size and sits at (32 -
    // 16) / 2 = 8, covering columns 8 to 23.
    out = rendered(*stream);
    ASSERT_EQ(out.size(), QSize(32, 8));
    expectColor(pixel(out, 2, 4), Qt::black, 0);
    expectColor(pixel(out, 10, 4), Qt::red, 0);
    expectColor(pixel(out, 29, 4), Qt::black, 0);

    // a half turn puts blue on the left
    stream->setRotate(180);
    out = rendered(*stream);
    expectColor(pixel(out, 10, 4), Qt::blue, 0);
    expectColor(pixel(out, 21, 4), Qt::red, 0);
    stream->setRotate(0);

    // an unknown zoom type leaves the output black
    stream->setZoomType(0);
    // Fitting yields a null image for this type, yet the edited picture must still exist.
    out = rendered(*stream);
    expectColor(pixel(out, 10, 4), Qt::black, 0);
    expectColor(pixel(out, 21, 4), Qt::black, 0);
    // The background is opaque black, not merely an empty, transparent area.
    EXPECT_EQ(pixel(out, 21, 4).alpha(), 255);
}

TEST(EffectVideoStreamPicture, WidensAnamorphicFramesToTheirDisplayAspect)
{
    // 72 x 36 stored, shown 16:9: the crop's height of 36 makes a width of 64
    const auto frame = halvesFrame(72, 36);
    // At 16:9 the picture is 64 wide and covers columns 32 to 95 of the 128. At the stored width
    // of 72 it would cover 28 to 99, so black at 30 and 97 proves that the aspect was applied.
    auto stream = plainStream(frame.get());
    stream->setOutputSize(QSizeF(128, 36));
    stream->setZoomType(2);
    stream->setAspectType(LMFFEffectVideoStream::kAspect16x9);
    QImage out = rendered(*stream);
    expectColor(pixel(out, 34, 18), Qt::red, 0);
    expectColor(pixel(out, 93, 18), Qt::blue, 0);
    expectColor(pixel(out, 30, 18), Qt::black, 0);
    expectColor(pixel(out, 97, 18), Qt::black, 0);

    // Now 36 * 4 / 3 = 48 wide, covering columns 40 to 87; 38 and 89 lie just outside.
    stream->setAspectType(LMFFEffectVideoStream::kAspect4x3);
    out = rendered(*stream);
    expectColor(pixel(out, 42, 18), Qt::red, 0);
    expectColor(pixel(out, 38, 18), Qt::black, 0);
    expectColor(pixel(out, 89, 18), Qt::black, 0);
}

TEST(EffectVideoStreamPicture, LaysSubtitlesAndWatermarkOverTheEditedPicture)
{
    const auto frame = flatFrame(16, 16, Qt::red);
    auto stream = plainStream(frame.get());
    // A stream that hasn't received a frame has no edited picture at all, not even a black one.
    EXPECT_TRUE(LMFFEffectVideoStream().currentEffectImage().isNull());

    // a picture subtitle in frame coordinates, cropped with the frame
    QImage subtitle(4, 4, QImage::Format_RGBA8888_Premultiplied);
    subtitle.fill(Qt::green);
    stream->setMediaSubtitleImage(Image::fromQImage(subtitle));
    stream->setCropRect(QRectF(0, 0, 8, 8));
    QImage out = rendered(*stream);
    // Image coordinates start at the bottom left, QImage rows at the top. The crop is doubled to
    // fill the output, so the 4 x 4 subtitle becomes 8 x 8 in the lower left corner, and row 14
    // falls inside it.
    expectColor(pixel(out, 1, 14), Qt::green, 0);
    expectColor(pixel(out, 12, 2), Qt::red, 0);

    // the watermark in output coordinates, after the colour filters
    QImage mark(16, 4, QImage::Format_RGBA8888_Premultiplied);
    mark.fill(QColor(0, 0, 255, 255));
    // Moving it up by 12 puts it on the top four rows of the output. It isn't doubled with the
    // crop.
    stream->setWatermark(Image::fromQImage(mark).translated(0, 12));
    stream->setSaturation(0);
    out = rendered(*stream);
    // Still pure blue at saturation 0, which shows that the colour filters didn't touch the
    // watermark.
    expectColor(pixel(out, 8, 1), Qt::blue, 0);
    // Lies outside both the subtitle and the watermark, so it shows the frame's red after
    // desaturation.
    const QColor grey = pixel(out, 12, 10);
    EXPECT_NEAR(grey.red(), grey.green(), 2);
    EXPECT_NEAR(grey.red(), grey.blue(), 2);
}

TEST(EffectVideoStreamSubtitle, DrawsCentredTextAtThePositionAndCachesItByText)
{
    LMFFEffectVideoStream stream;
    stream.setOutputSize(QSizeF(400, 200));
    EXPECT_TRUE(stream.currentSubtitleImage().isNull());

    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text's dimensions independent of the screen's resolution.
    font.setPixelSize(30);
    stream.setSubtitleFont(font);
    stream.setSubtitlePosition(0.25f);
    stream.setSubtitleCurrentString(QStringLiteral("  Hello\n"));
    const Image first = stream.currentSubtitleImage();
    ASSERT_FALSE(first.isNull());
    const QRectF e = first.extent();
    // Half of the width of 400, give or take the half pixel lost when the box is placed on whole
    // pixels. The spaces and newline around the word must not push it off centre.
    EXPECT_NEAR(e.x() + e.width() / 2, 200, 0.51);
    // The position is a fraction of the output height, measured from the bottom: 0.25 * 200 = 50.
    EXPECT_NEAR(e.y(), 50, 0.01);
    EXPECT_GT(e.width(), 40);
    // The bounds are wide enough for small font differences but far below the output width, so the
    // image is cut to its text.
    EXPECT_LT(e.width(), 150);
    // white by default: the text's pixels are white
    const QImage picture = first.render(e);
    int whitePixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            whitePixels += picture.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(whitePixels, 20);

    // style changes keep the drawn text until it changes or is refreshed
    stream.setSubtitleColor(Qt::yellow);
    stream.setSubtitlePosition(0.5f);
    stream.setSubtitleShadow(LMShadow { QSizeF(2, -2), 2, Qt::black });
    // Comparing nodes tests identity: the very same drawing is returned, not an equal one made
    // again.
    EXPECT_EQ(stream.currentSubtitleImage().node(), first.node());
    stream.updateSubtitle();
    const Image redrawn = stream.currentSubtitleImage();
    ASSERT_FALSE(redrawn.isNull());
    EXPECT_NE(redrawn.node(), first.node());
    // 0.5 * 200 = 100: the position set earlier reaches the picture only with this redraw.
    EXPECT_NEAR(redrawn.extent().y(), 100, 0.01);

    stream.setSubtitleCurrentString(QStringLiteral("Other"));
    // A new string is enough to redraw, without a call to updateSubtitle.
    EXPECT_NE(stream.currentSubtitleImage().node(), redrawn.node());

    // only spaces: not empty, but nothing to draw
    stream.setSubtitleCurrentString(QStringLiteral("    "));
    EXPECT_TRUE(stream.currentSubtitleImage().isNull());
    // The stored string keeps its spaces, so any trimming is limited to drawing.
    EXPECT_EQ(stream.subtitleImageString(), QStringLiteral("    "));
    stream.setSubtitleCurrentString(QString());
    EXPECT_TRUE(stream.currentSubtitleImage().isNull());
}

TEST(EffectVideoStreamSubtitle, DrawsTheTextAsTheMovieImageDoes)
{
    // The same text, style and output give the same picture, cut to the measured box in both.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(31);
    // Slanted letters such as f and j can reach past their advance width, and the shadow extends
    // further still. Both make the cut to the measured box a demanding case.
    font.setItalic(true);
    const LMShadow shadow { QSizeF(3, -2), 3, Qt::black };
    for (const QString& text : { QStringLiteral("ffff jjjj Wy"), QStringLiteral("one\ntwo\nthree\nfour") }) {
        SCOPED_TRACE(text.toStdString());
        LMFFEffectVideoStream stream;
        // Odd sizes and a position of 0.7 * 211 = 147.7 give fractional coordinates, so a
        // difference in rounding between the two classes would show.
        stream.setOutputSize(QSizeF(333, 211));
        stream.setSubtitlePosition(0.7f);
        LMMovieImage image;
        image.setOutputSize(QSizeF(333, 211));
        image.setSubtitlePosition(0.7f);
        // Text and style are passed in directly, so the stream's own subtitle string and style
        // aren't involved.
        const Image fromStream = stream.subtitleImageWithAttributedString({ text, font, Qt::yellow, shadow });
        const Image fromImage = image.subtitleImageWithAttributedString({ text, font, Qt::yellow, shadow });
        ASSERT_FALSE(fromStream.isNull());
        // Checked first and fatally, since comparing pixels means little if the boxes differ.
        ASSERT_EQ(fromStream.extent(), fromImage.extent());
        EXPECT_EQ(fromStream.render(fromStream.extent()), fromImage.render(fromImage.extent()));
    }
}

TEST(EffectVideoStreamSubtitle, ShowsInTheEditedPicture)
{
    const auto frame = flatFrame(64, 32, Qt::black);
    auto stream = plainStream(frame.get());
    // The frame is enlarged four times, but the text is laid out in output coordinates and keeps
    // its 40 pixel font.
    stream->setOutputSize(QSizeF(256, 128));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    stream->setSubtitleFont(font);
    stream->setSubtitleColor(Qt::white);
    stream->setSubtitleCurrentString(QStringLiteral("IIII"));
    const QImage out = rendered(*stream);
    int bright = 0, brightAbove = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixelColor(x, y).lightness() > 200)
                (y < 64 ? brightAbove : bright) += 1;
    EXPECT_GT(bright, 50);
    EXPECT_EQ(brightAbove, 0);
}

TEST(EffectVideoStreamAlpha, FilterIsRegisteredWithItsCategories)
{
    // Called before the lookups by name, which rely on the filter being registered.
    VEAlphaFilter::initialize();
    const auto attributes = pf::image::Filter::attributesOfFilterName(QStringLiteral("VEAlphaFilter"));
    EXPECT_EQ(attributes.categories,
        (QStringList { pf::image::kCategoryColorAdjustment, pf::image::kCategoryVideo, pf::image::kCategoryStillImage,
            pf::image::kCategoryInterlaced, pf::image::kCategoryNonSquarePixels }));
    auto filter = pf::image::Filter::filterWithName(QStringLiteral("VEAlphaFilter"));
    ASSERT_TRUE(filter);
    QImage picture(2, 2, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(200, 100, 50, 255));
    filter->setValue(pf::image::kInputImageKey, QVariant::fromValue(Image::fromQImage(picture)));
    // The filter's own parameter is set by its plain key, the same way as the input image above.
    filter->setValue(QStringLiteral("alpha"), 0.5);
    const QImage out = filter->outputImage().render(QRectF(0, 0, 2, 2));
    // The raw bytes are read because pixelColor would divide the alpha out again and report about
    // 200 for red.
    const uchar* p = out.constScanLine(1);
    // The picture is premultiplied, so fading scales the colours along with alpha: 200, 100 and 50
    // halve to 100, 50 and 25, and 255 becomes about 128.
    EXPECT_NEAR(p[0], 100, 1);
    EXPECT_NEAR(p[1], 50, 1);
    EXPECT_NEAR(p[2], 25, 1);
    EXPECT_NEAR(p[3], 128, 1);
}
