// The FFmpeg scaler behind plain scales and frame conversions. Contexts are cached per thread
// by their parameters, so a frame's several conversions do not rebuild each other's context.
#pragma once

#include <QtGlobal>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

namespace pf::image::scaler {

// libswscale writes whole SIMD blocks: from YUV it may write up to 60 bytes past the end of an
// output row (RGBA; 7 into a plane of YUV). Whatever it writes needs that room after its last
// row, and pixels right of a part of a picture it writes into are overwritten. (RGBA to RGBA
// writes exactly the row.)
inline constexpr int kRowOverrun = 64;

// A bilinear context for these sizes and formats, kept for the calling thread.
SwsContext* context(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat);
// Scales premultiplied RGBA pixels (a negative stride walks rows upwards).
bool scaleRGBA(const uchar* src, qsizetype srcStride, int srcW, int srcH, uchar* dst, qsizetype dstStride, int dstW,
               int dstH);
// Converts RGBA pixels into a frame of any format the scaler writes, scaling to the frame's size.
bool convert(const uchar* rgba, qsizetype stride, int w, int h, AVFrame* frame);

} // namespace pf::image::scaler
