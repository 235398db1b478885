// The writer's converter keeps each decoded frame's own aspect: after frames of one shape fill
// the output, a frame of another shape or sample aspect is fitted inside it with black around,
// instead of being stretched over it.
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Output/LMFFImageColorspaceConverter.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A decoded-like frame (owning its buffer) of one colour.
lmff::FramePtr colourFrame(int w, int h, AVRational sar, QColor colour)
{
    lmff::FramePtr frame = lmff::makeFrame();
    frame->width = w;
    frame->height = h;
    frame->format = AV_PIX_FMT_RGBA;
    frame->sample_aspect_ratio = sar;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 32), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = frame->data[0] + y * frame->linesize[0] + 4 * x;
            p[0] = uint8_t(colour.red()), p[1] = uint8_t(colour.green()), p[2] = uint8_t(colour.blue()), p[3] = 255;
        }
    return frame;
}

} // namespace

TEST(ConverterFrameShape, ALaterFrameOfAnotherAspectIsFittedNotStretched)
{
    struct Case {
        const char* name;
        int width, height;
        AVRational sar;
        bool barsTopAndBottom, barsLeftAndRight;
    };
    const Case cases[] = {
        {"the first shape again", 64, 48, {1, 1}, false, false},
        {"the first shape, larger", 128, 96, {1, 1}, false, false},
        {"16:9 pixels", 64, 36, {1, 1}, true, false},
        {"wide sample aspect", 64, 48, {4, 3}, true, false},
        {"narrow picture", 36, 48, {1, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMFFImageColorspaceConverter converter;
        converter.setOutputFormat({AV_PIX_FMT_YUV420P, 64, 48});
        converter.convertFrame(colourFrame(64, 48, {1, 1}, Qt::red).get());
        converter.convertFrame(colourFrame(c.width, c.height, c.sar, Qt::green).get());
        const QImage out = converter.outputImage();
        ASSERT_FALSE(out.isNull());
        EXPECT_GT(qGreen(out.pixel(32, 24)), 200);
        EXPECT_EQ(qGreen(out.pixel(32, 1)) < 40, c.barsTopAndBottom);
        EXPECT_EQ(qGreen(out.pixel(1, 24)) < 40, c.barsLeftAndRight);
        // Never a trace of the earlier picture.
        EXPECT_LT(qRed(out.pixel(32, 1)), 40);
    }
}

// A drawn picture goes onto a black surface: where it is transparent the output is black, not
// the picture converted before it.
TEST(ConverterFrameShape, ADrawnPictureNeverShowsTheOneBefore)
{
    LMFFImageColorspaceConverter converter;
    converter.setOutputFormat({AV_PIX_FMT_YUV420P, 64, 48});
    QImage red(64, 48, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    converter.convertImage(red);
    QImage holed(64, 48, QImage::Format_ARGB32_Premultiplied);
    holed.fill(Qt::transparent);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            holed.setPixel(x, y, qRgb(0, 255, 0));
    converter.convertImage(holed);
    const QImage out = converter.outputImage();
    ASSERT_FALSE(out.isNull());
    EXPECT_GT(qGreen(out.pixel(8, 24)), 200);
    EXPECT_LT(qRed(out.pixel(48, 24)), 40);
    EXPECT_LT(qGreen(out.pixel(48, 24)), 40);
}
