// The FFmpeg scaler behind plain scales and frame conversions, one cached context per thread.
#pragma once

#include <QtGlobal>

struct AVFrame;

namespace pf::image::scaler {

// Scales premultiplied RGBA pixels (a negative stride walks rows upwards).
bool scaleRGBA(const uchar* src, qsizetype srcStride, int srcW, int srcH, uchar* dst, qsizetype dstStride, int dstW,
               int dstH);
// Converts RGBA pixels into a frame of any format the scaler writes, scaling to the frame's size.
bool convert(const uchar* rgba, qsizetype stride, int w, int h, AVFrame* frame);

} // namespace pf::image::scaler
