// What the FFmpeg scaler writes and how the layer copes: it writes past the end of a row, so
// buffers keep room after their last row and the bars beside a picture scaled into part of a
// frame go in after it; a quarter-turned picture is resampled as well as an upright one; a frame
// shown small is resampled on its planes.
#include "ImageFilter/Image.h"
#include "ImageFilter/Scaler.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using pf::image::Image;

namespace {

// Bytes written past the end of the rows' `rowBytes`, with room to see them.
int overrun(AVPixelFormat from, int srcW, int srcH, AVPixelFormat to, int dstW, int dstH)
{
    AVFrame* source = av_frame_alloc();
    source->format = from;
    source->width = srcW;
    source->height = srcH;
    EXPECT_EQ(av_frame_get_buffer(source, 64), 0);
    for (int p = 0; p < 4 && source->data[p]; ++p) {
        const int rows = from == AV_PIX_FMT_YUV420P && p > 0 ? (srcH + 1) / 2 : srcH;
        std::fill(source->data[p], source->data[p] + size_t(source->linesize[p]) * rows, uint8_t(90 + 40 * p));
    }

    const bool planar = to == AV_PIX_FMT_YUV420P;
    const int rowBytes = planar ? dstW : dstW * 4;
    const int stride = rowBytes + 256;
    std::vector<uint8_t> planes[3];
    uint8_t* dst[4] = {};
    int strides[4] = {};
    for (int p = 0; p < (planar ? 3 : 1); ++p) {
        planes[p].assign(size_t(stride) * dstH, 0xA5);
        dst[p] = planes[p].data();
        strides[p] = stride;
    }
    SwsContext* sws = sws_getContext(srcW, srcH, from, dstW, dstH, to, SWS_BILINEAR, nullptr, nullptr, nullptr);
    sws_scale(sws, source->data, source->linesize, 0, srcH, dst, strides);
    sws_freeContext(sws);
    av_frame_free(&source);
    int most = 0;
    for (int y = 0; y < dstH; ++y)
        for (int x = rowBytes; x < stride; ++x)
            if (planes[0][size_t(y) * stride + x] != 0xA5)
                most = std::max(most, x - rowBytes + 1);
    return most;
}

double psnr(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x) {
            const double d = double(a.constScanLine(y)[x]) - b.constScanLine(y)[x];
            sum += d * d;
        }
    const double mse = sum / (double(a.width()) * a.height() * 4);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(ImageFilterScaling, TheRoomKeptAfterARowHoldsWhatTheScalerWritesPastIt)
{
    struct Case {
        const char* name;
        AVPixelFormat from, to;
        int srcW, srcH;
        bool exact; // writes exactly its rows
    };
    const Case cases[] = {
        { "YUV to RGBA, same size", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA, 0, 40, false },
        { "YUV to RGBA, scaled", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA, 1920, 60, false },
        { "YUV to YUV, scaled", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, 854, 60, false },
        { "RGBA to YUV", AV_PIX_FMT_RGBA, AV_PIX_FMT_YUV420P, 854, 60, false },
        { "RGBA to RGBA, scaled", AV_PIX_FMT_RGBA, AV_PIX_FMT_RGBA, 1081, 60, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int most = 0;
        for (int w = 1; w <= 130; ++w)
            most = std::max(most, overrun(c.from, c.srcW ? c.srcW : w, c.srcH, c.to, w, 40));
        EXPECT_LE(most, pf::image::scaler::kRowOverrun);
        if (c.exact) {
            EXPECT_EQ(most, 0);
        }
    }
}

// A picture scaled into the middle of a frame: the columns beside it are the bars' black, not
// what the scaler wrote past the picture's edge, on every row.
TEST(ImageFilterScaling, TheBarsBesideAPictureInAFrameStayBlack)
{
    AVFrame* decoded = av_frame_alloc();
    decoded->format = AV_PIX_FMT_YUV420P;
    decoded->width = 640;
    decoded->height = 480;
    ASSERT_EQ(av_frame_get_buffer(decoded, 32), 0);
    std::fill(decoded->data[0], decoded->data[0] + size_t(decoded->linesize[0]) * 480, uint8_t(180));
    for (int p = 1; p < 3; ++p)
        std::fill(decoded->data[p], decoded->data[p] + size_t(decoded->linesize[p]) * 240, uint8_t(p == 1 ? 90 : 200));
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 720;
    frame->height = 480;
    ASSERT_EQ(av_frame_get_buffer(frame, 32), 0);

    for (const int width : { 540, 536, 546 }) {
        SCOPED_TRACE(width);
        for (int p = 0; p < 3; ++p)
            std::fill(frame->data[p], frame->data[p] + size_t(frame->linesize[p]) * (p ? 240 : 480), uint8_t(77));
        const int left = (720 - width) / 2 / 2 * 2;
        const Image placed = Image::fromFrame(decoded)
                                 .scaled(width / 640.0, 1)
                                 .translated(left, 0)
                                 .over(Image::withColor({ 0, 0, 0, 1 }))
                                 .cropped(QRectF(0, 0, 720, 480));
        ASSERT_TRUE(placed.renderToFrame(frame, QRectF(0, 0, 720, 480)));
        for (int y = 0; y < 480; ++y) {
            const uint8_t* row = frame->data[0] + size_t(y) * frame->linesize[0];
            ASSERT_EQ(row[left - 1], 16) << y;
            ASSERT_NEAR(row[left + 1], 180, 3) << y;
            ASSERT_NEAR(row[left + width - 2], 180, 3) << y;
            for (int x = left + width; x < std::min(720, left + width + 16); ++x)
                ASSERT_EQ(row[x], 16) << x << ", " << y;
        }
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < 240; ++y)
                for (int x = (left + width) / 2; x < std::min(360, (left + width) / 2 + 8); ++x)
                    ASSERT_EQ(frame->data[p][size_t(y) * frame->linesize[p] + x], 128) << p << ": " << x << ", " << y;
    }
    av_frame_free(&frame);
    av_frame_free(&decoded);
}

// A quarter turn with a strong reduction, against the picture turned beforehand (exactly, by Qt)
// and reduced as an upright picture: the same pixels, not a point-sampled, aliased copy.
TEST(ImageFilterScaling, AQuarterTurnIsResampledAsAnUprightPicture)
{
    QImage picture(640, 360, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(60, 70, 80));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(240, 240, 240), 2));
        for (int x = 0; x < 640; x += 9)
            painter.drawLine(x, 0, x + 120, 360);
        painter.setBrush(QColor(230, 40, 30));
        painter.drawEllipse(QPoint(320, 180), 120, 120);
    }
    struct Case {
        const char* name;
        double degrees; // counter-clockwise, bottom-left space
        bool mirror;
    };
    for (const Case& c :
        { Case { "left", 90, false }, Case { "right", -90, false }, Case { "left, mirrored", 90, true } }) {
        SCOPED_TRACE(c.name);
        const QTransform turn = QTransform::fromScale(c.mirror ? -1 : 1, 1) * QTransform().rotate(c.degrees);
        const Image turned = Image::fromQImage(picture).transformed(turn * QTransform::fromScale(0.375, 0.375));
        // Qt's rows run downwards: its turn goes the other way.
        const QImage upright = picture.mirrored(c.mirror, false).transformed(QTransform().rotate(-c.degrees));
        const Image reference
            = Image::fromQImage(upright).scaled(0.375, 0.375).translated(turned.extent().x(), turned.extent().y());
        const QRectF region = turned.extent();
        ASSERT_EQ(region.size(), QSizeF(135, 240));
        EXPECT_GE(psnr(turned.render(region), reference.render(region)), 45.0);
    }
}

// A decoded frame's edit chain shown small (a menu's title picture, a preview) is resampled on
// the frame's planes at the size shown: the same picture as the whole edit made at full size and
// then reduced, mirrored the same way, for crops, colour and a letterbox over black.
TEST(ImageFilterScaling, AFrameShownSmallerIsTheWholeEditReduced)
{
    QImage drawn(1280, 720, QImage::Format_RGBA8888);
    {
        QLinearGradient ramp(0, 0, 1280, 720);
        ramp.setColorAt(0, QColor(20, 90, 200));
        ramp.setColorAt(1, QColor(230, 200, 40));
        QPainter painter(&drawn);
        painter.fillRect(drawn.rect(), ramp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(200, 30, 40));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(400, 300), 220, 220);
        painter.setBrush(QColor(30, 180, 60));
        painter.drawRect(820, 120, 300, 420);
    }
    AVFrame* decoded = av_frame_alloc();
    decoded->format = AV_PIX_FMT_YUV420P;
    decoded->width = 1280;
    decoded->height = 720;
    ASSERT_EQ(av_frame_get_buffer(decoded, 32), 0);
    SwsContext* sws = sws_getContext(1280, 720, AV_PIX_FMT_RGBA, 1280, 720, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    const uint8_t* rgba[4] = { drawn.constBits(), nullptr, nullptr, nullptr };
    const int rgbaStride[4] = { int(drawn.bytesPerLine()), 0, 0, 0 };
    sws_scale(sws, rgba, rgbaStride, 0, 720, decoded->data, decoded->linesize);
    sws_freeContext(sws);

    struct Case {
        const char* name;
        QRectF crop;
        double sx, sy; // signs mirror
        bool colour;
    };
    const Case cases[] = {
        { "whole", QRectF(0, 0, 1280, 720), 1, 1, false },
        { "cropped, colour", QRectF(64, 36, 1152, 648), 1, 1, true },
        { "mirrored", QRectF(0, 0, 1280, 720), -1, 1, false },
        { "upside down, cropped", QRectF(100, 0, 1000, 720), 1, -1, true },
    };
    const QSize shown(200, 112);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the movie image makes it: crop, centred, fitted into 854 x 480 over black.
        Image edit = Image::fromFrame(decoded).cropped(c.crop).translated(
            -(c.crop.x() + c.crop.width() / 2), -(c.crop.y() + c.crop.height() / 2));
        const double k = std::min(854 / c.crop.width(), 480 / c.crop.height());
        edit = edit.scaled(c.sx * k, c.sy * k).translated(427, 240);
        if (c.colour)
            edit = edit.colorControls(1.3f, 0.05f, 1.2f);
        edit = edit.over(Image::withColor({ 0, 0, 0, 1 })).cropped(QRectF(0, 0, 854, 480));

        const QImage whole = edit.render(QRectF(0, 0, 854, 480));
        const QImage reference = whole.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Image small = edit.resampled(QTransform::fromScale(shown.width() / 854.0, shown.height() / 480.0));
        EXPECT_EQ(small.extent(), QRectF(QPointF(0, 0), QSizeF(shown)));
        const QImage made = small.render(QRectF(QPointF(0, 0), QSizeF(shown)));
        ASSERT_EQ(made.size(), shown);
        EXPECT_GE(psnr(made, reference.convertToFormat(made.format())), 32.0);
    }
    av_frame_free(&decoded);
}
