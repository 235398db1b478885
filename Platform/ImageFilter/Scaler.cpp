#include "ImageFilter/Scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace pf::image::scaler {

namespace {

struct ContextCache {
    SwsContext* context = nullptr;
    ~ContextCache() { sws_freeContext(context); }
};

SwsContext* cachedContext(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat)
{
    // Decode queues and transcoders render on their own threads: one context each.
    thread_local ContextCache cache;
    cache.context = sws_getCachedContext(cache.context, srcW, srcH, srcFormat, dstW, dstH, dstFormat,
                                         SWS_BILINEAR, nullptr, nullptr,
                                         nullptr);
    return cache.context;
}

} // namespace

bool scaleRGBA(const uchar* src, qsizetype srcStride, int srcW, int srcH, uchar* dst, qsizetype dstStride, int dstW,
               int dstH)
{
    if (!src || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return false;
    SwsContext* sws = cachedContext(srcW, srcH, AV_PIX_FMT_RGBA, dstW, dstH, AV_PIX_FMT_RGBA);
    if (!sws)
        return false;
    const uint8_t* srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {int(srcStride), 0, 0, 0};
    uint8_t* dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {int(dstStride), 0, 0, 0};
    return sws_scale(sws, srcPlanes, srcStrides, 0, srcH, dstPlanes, dstStrides) == dstH;
}

bool convert(const uchar* rgba, qsizetype stride, int w, int h, AVFrame* frame)
{
    if (!rgba || !frame || !frame->data[0] || w <= 0 || h <= 0)
        return false;
    const auto format = AVPixelFormat(frame->format);
    if (!sws_isSupportedOutput(format))
        return false;
    SwsContext* sws = cachedContext(w, h, AV_PIX_FMT_RGBA, frame->width, frame->height, format);
    if (!sws)
        return false;
    const uint8_t* srcPlanes[4] = {rgba, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {int(stride), 0, 0, 0};
    return sws_scale(sws, srcPlanes, srcStrides, 0, h, frame->data, frame->linesize) > 0;
}

} // namespace pf::image::scaler
