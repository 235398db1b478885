/*
 * Checks how raw pixel bytes, described by width, height, row length and format, become Qt
 * pictures, FFmpeg frames and archives, and when they are refused. The tests start from small
 * images whose numbers can be worked out by hand, then change one property, often just the format
 * label, and look at what each conversion makes of the same bytes. Pointer comparisons tell
 * borrowed or shared bytes from copied ones. The later tests carry a YUV frame through to RGB and
 * paint directly into an image's bytes.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Media/LMFFImage.h"

#include "Core/GraphicsContext.h"
#include "ImageFilter/Image.h"

#include <stdexcept>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The length is independent of the geometry, so a test can ask for an image whose bytes do not fit
// its own numbers. Every whole pixel is 200, 100, 50, 255; with 47 bytes the last three stay zero.
std::shared_ptr<LMDataImage> rgbaImage(int width, int height, int bytesPerRow, int length)
{
    auto image = std::make_shared<LMDataImage>();
    image->setWidth(width);
    image->setHeight(height);
    image->setBytes_per_row(bytesPerRow);
    image->setFormat(AV_PIX_FMT_RGBA);
    QByteArray data(length, '\0');
    for (int i = 0; i + 3 < length; i += 4) {
        data[i] = char(200);
        data[i + 1] = char(100);
        data[i + 2] = char(50);
        data[i + 3] = char(255);
    }
    image->setData(data);
    return image;
}

} // namespace

TEST(DataImage, ValidityAndPicture)
{
    // Three rows of 16 bytes need exactly 48, so this is the smallest length that is valid, and 47
    // below is one byte short. Pixel (3, 2) starts at byte 2 * 16 + 3 * 4 = 44, the last one in
    // the data.
    auto valid = rgbaImage(4, 3, 16, 48);
    EXPECT_TRUE(valid->isImageValid());
    const QImage picture = valid->cgImageRef();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixelColor(3, 2), QColor(200, 100, 50, 255));

    auto shortData = rgbaImage(4, 3, 16, 47);
    EXPECT_FALSE(shortData->isImageValid());
    EXPECT_TRUE(shortData->cgImageRef().isNull());

    // Byte order A, R, G, B is read as such.
    auto argb = rgbaImage(4, 3, 16, 48);
    // Only the label changes: the same four bytes now mean alpha 200, red 100, green 50, blue 255.
    argb->setFormat(AV_PIX_FMT_ARGB);
    EXPECT_EQ(argb->cgImageRef().pixelColor(0, 0), QColor(100, 50, 255, 200));

    // A 4x4 picture in this format takes 16 + 4 + 4 = 24 bytes and 32 are there, so the null
    // picture is due to the format and not to missing data.
    auto yuv = rgbaImage(4, 4, 4, 32);
    yuv->setFormat(AV_PIX_FMT_YUV420P);
    EXPECT_TRUE(yuv->cgImageRef().isNull());
}

TEST(DataImage, CopySharesBytesAndArchiveKeepsThem)
{
    auto image = rgbaImage(4, 3, 16, 48);
    image->setDuration(40);
    auto copy = image->copyAs<LMDataImage>();
    ASSERT_TRUE(copy);
    // Equal addresses show that the copy shares the buffer; equal contents would not prove it.
    EXPECT_EQ(copy->data().constData(), image->data().constData());
    EXPECT_EQ(copy->width(), 4);
    EXPECT_EQ(copy->duration(), 40);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.archive"));
    ASSERT_TRUE(image->writeToFile(path));
    LMDataImage loaded;
    ASSERT_TRUE(loaded.loadWithContentsOfFile(path));
    // The loaded image has its own buffer, so here the contents are compared.
    EXPECT_EQ(loaded.data(), image->data());
    EXPECT_EQ(loaded.bytes_per_row(), 16);
    EXPECT_EQ(loaded.format(), int(AV_PIX_FMT_RGBA));
}

TEST(DataImage, LendsBytesToFramesAndRefills)
{
    auto image = rgbaImage(4, 3, 16, 48);
    lmff::FramePtr frame = lmff::makeFrame();
    image->fillAVFrame(frame.get());
    EXPECT_EQ(frame->width, 4);
    EXPECT_EQ(frame->linesize[0], 16);
    // The frame points into the image's bytes and owns none of them, so the image must keep them
    // unchanged and alive while the frame is in use.
    EXPECT_EQ(frame->data[0], reinterpret_cast<const uint8_t*>(image->data().constData()));

    LMDataImage other;
    // Starts with 48 bytes of other content, the same length as the source, so that the refill can
    // reuse the buffer.
    other.setData(QByteArray(48, 'x'));
    const char* buffer = other.data().constData();
    other.cacheFromDataImage(*image);
    EXPECT_EQ(other.data().constData(), buffer); // same length: bytes copied in place
    EXPECT_EQ(other.data(), image->data());
    EXPECT_EQ(other.height(), 3);

    // BGRA converted in a copy of the bytes.
    auto bgra = rgbaImage(4, 3, 16, 48);
    // Read as BGRA, the bytes 200, 100, 50 are blue, green, red. Conversion swaps the first and
    // third, giving 50, 100, 200, and relabels the image.
    bgra->setFormat(AV_PIX_FMT_BGRA);
    LMFFImage converter;
    converter.convertColorSpaceToBitmapContext(*bgra);
    EXPECT_EQ(bgra->format(), int(AV_PIX_FMT_RGBA));
    EXPECT_EQ(uchar(bgra->data()[0]), 50);
    EXPECT_EQ(uchar(bgra->data()[2]), 200);

    // What does not fit (no known format, rows shorter than 4 bytes a pixel) is left as it is.
    auto unknown = rgbaImage(4, 3, 16, 48);
    unknown->setFormat(AV_PIX_FMT_NONE);
    converter.convertColorSpaceToBitmapContext(*unknown);
    EXPECT_EQ(unknown->format(), int(AV_PIX_FMT_NONE));
    // Four pixels need 16 bytes a row but only 8 are declared. The 24 bytes do match three such
    // rows, so the row length alone is what rules the image out.
    auto shortRows = rgbaImage(4, 3, 8, 24);
    shortRows->setFormat(AV_PIX_FMT_BGRA);
    const QByteArray before = shortRows->data();
    converter.convertColorSpaceToBitmapContext(*shortRows);
    EXPECT_EQ(shortRows->format(), int(AV_PIX_FMT_BGRA));
    EXPECT_EQ(shortRows->data(), before);
}

// The numbers may come from an archive: a picture the bytes do not hold, or whose rows are
// shorter than its format's, is refused before the scaler reads a byte.
TEST(DataImage, ShortRowsAndShortBytesAreRefused)
{
    struct Case {
        const char* name;
        int format; // a number, as an archive holds it
        int width, height, bytesPerRow, length;
        int needed; // -1: refused
    };
    // The accepted sizes count full rows, padding included: 20 * 3 = 60 for the padded case, and 4
    // * 4 + 2 * (2 * 2) = 24 for yuv420p. Each "short" case misses by a row length or a byte count
    // alone. The huge one would need 40,000,000,000 bytes, more than a 32-bit int can hold, so a
    // wrapped product must not let it through.
    const Case cases[] = {
        {"rgba", AV_PIX_FMT_RGBA, 4, 3, 16, 48, 48},
        {"rgba padded rows", AV_PIX_FMT_RGBA, 4, 3, 20, 60, 60},
        {"rgba short rows", AV_PIX_FMT_RGBA, 4, 3, 12, 48, -1},
        {"rgba rows of 0", AV_PIX_FMT_RGBA, 4, 3, 0, 48, -1},
        {"rgba negative rows", AV_PIX_FMT_RGBA, 4, 3, -16, 48, -1},
        {"rgba short bytes", AV_PIX_FMT_RGBA, 4, 3, 16, 47, -1},
        {"rgb24", AV_PIX_FMT_RGB24, 5, 2, 15, 30, 30},
        {"rgb24 short rows", AV_PIX_FMT_RGB24, 5, 2, 14, 100, -1},
        {"gray", AV_PIX_FMT_GRAY8, 5, 2, 5, 10, 10},
        {"yuv420p", AV_PIX_FMT_YUV420P, 4, 4, 4, 24, 24},
        {"yuv420p short bytes", AV_PIX_FMT_YUV420P, 4, 4, 4, 23, -1},
        {"no format", AV_PIX_FMT_NONE, 4, 3, 16, 48, -1},
        {"format past the table", 100000, 4, 3, 16, 48, -1},
        {"negative format", -5, 4, 3, 16, 48, -1},
        {"no width", AV_PIX_FMT_RGBA, 0, 3, 16, 48, -1},
        {"huge", AV_PIX_FMT_RGBA, 100000, 100000, 400000, 48, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = rgbaImage(c.width, c.height, c.bytesPerRow, c.length);
        image->setFormat(c.format);
        int linesizes[4] = {};
        EXPECT_EQ(image->frameLayout(linesizes), c.needed);
        lmff::FramePtr frame = lmff::makeFrame();
        // Filling a frame has to agree with the layout check, and a refusal leaves the frame
        // without a data pointer.
        EXPECT_EQ(image->fillAVFrame(frame.get()), c.needed >= 0);
        if (c.needed < 0) {
            EXPECT_EQ(frame->data[0], nullptr);
            continue;
        }
        EXPECT_EQ(frame->data[0], reinterpret_cast<const uint8_t*>(image->data().constData()));
        // With a single plane the frame's line size must be the image's own row length, 20 in the
        // padded case.
        if (av_pix_fmt_count_planes(AVPixelFormat(c.format)) == 1) {
            EXPECT_EQ(frame->linesize[0], c.bytesPerRow);
        }
        // The planes end inside the bytes.
        lmff::FramePtr copy = lmff::makeFrame();
        copy->width = c.width;
        copy->height = c.height;
        copy->format = c.format;
        ASSERT_EQ(av_frame_get_buffer(copy.get(), 0), 0);
        // The copy reads the visible part of every row in every plane, so a plane placed too far
        // along would be read beyond the image's bytes.
        EXPECT_GE(av_frame_copy(copy.get(), frame.get()), 0);
    }
}

TEST(DataImage, YuvFrameCopiesAndConvertsToRgba)
{
    lmff::FramePtr frame = lmff::makeFrame();
    frame->width = 6;
    frame->height = 4;
    frame->format = AV_PIX_FMT_YUV420P;
    // Alignment to 32 makes the rows longer than the 6 visible pixels, so the copy has to step by
    // line size and not by width.
    ASSERT_EQ(av_frame_get_buffer(frame.get(), 32), 0);
    for (int y = 0; y < 4; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], 128, 6);
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < 2; ++y)
            std::memset(frame->data[p] + y * frame->linesize[p], 128, 3);
    frame->data[2][0] = 228; // red-ish chroma in the top-left 2x2 block

    auto image = LMFFImage::imageWithFrame(frame.get());
    auto yuv = image->get_cached_yuv_image();
    ASSERT_TRUE(yuv);
    // The cache holds two bytes a pixel, 48 here, while tightly packed planes would take 24 + 6 +
    // 6 = 36. The planes are therefore located through fillYUVData.
    EXPECT_EQ(yuv->data().size(), 2 * 6 * 4);
    int widths[3], heights[3];
    const uint8_t* planes[3];
    LMFFImage::fillYUVData(*yuv, widths, heights, planes);
    ASSERT_TRUE(planes[2]);
    EXPECT_EQ(planes[2][0], 228);

    const QImage rgb = image->get_yuv_ciimage();
    ASSERT_EQ(rgb.size(), QSize(6, 4));
    // Red comes to 268.2 and is clamped to 255, green to 56.6 and is cut to 56, and blue stays at
    // 128 because its chroma is neutral.
    EXPECT_EQ(rgb.pixelColor(0, 0), QColor(255, 56, 128)); // 128 + 1.402*100, 128 - 0.714*100
    // This corner uses another chroma sample, still neutral, so luma 128 comes out as the same
    // gray, without any limited-range stretch.
    EXPECT_EQ(rgb.pixelColor(5, 3), QColor(128, 128, 128));
    EXPECT_FALSE(image->get_rgba_image());
}

// The other image forms and drawing in place.
TEST(DataImage, ImageFormsAndDrawingInPlace)
{
    auto image = std::make_shared<LMDataImage>();
    image->setWidth(4);
    image->setHeight(2);
    image->setBytes_per_row(16);
    image->setFormat(AV_PIX_FMT_RGBA);
    image->setData(QByteArray(32, char(0)));
    const QByteArray shared = image->data(); // a copy sharing the bytes must keep the old ones

    EXPECT_FALSE(image->ciimage().isNull());
    EXPECT_FALSE(image->ciimage_raw().isNull());
    EXPECT_EQ(image->nsimage().size(), QSize(4, 2));

    // Lower-left origin: the bottom row is painted.
    image->drawInImage([] {
        pf::GraphicsContext::current()->fillRect(QRectF(0, 0, 4, 1), QColor(255, 0, 0));
    });
    // The address is taken after drawing, because painting must first move the image off the
    // buffer that the other copy still shares. Rows are stored from the top, so the bottom one
    // starts at byte 16.
    const auto* bytes = reinterpret_cast<const uchar*>(image->data().constData());
    EXPECT_EQ(bytes[16 + 0], 255); // second row (the bottom), red
    EXPECT_EQ(bytes[16 + 3], 255); // opaque
    EXPECT_EQ(bytes[0], 0);        // first row untouched
    EXPECT_EQ(shared, QByteArray(32, char(0)));

    // A throwing block is caught; no surface for a format Qt cannot paint or short bytes.
    image->drawInImage([] { throw std::runtime_error("inside"); });
    // Painting and the raw form both refuse this byte order, while the ordinary form still yields
    // a picture.
    image->setFormat(AV_PIX_FMT_ARGB);
    EXPECT_TRUE(image->cgContextRef().isNull());
    EXPECT_TRUE(image->ciimage_raw().isNull());
    EXPECT_FALSE(image->ciimage().isNull());
    image->setFormat(AV_PIX_FMT_YUV420P);
    EXPECT_TRUE(image->ciimage().isNull());
    // Back to a paintable format, so the 8 bytes, where 32 are needed, are the only reason left to
    // refuse.
    image->setFormat(AV_PIX_FMT_RGBA);
    image->setData(QByteArray(8, char(0)));
    EXPECT_TRUE(image->cgContextRef().isNull());
}
