/*
 * Resizes RGBA pixels and converts them into video frames through libswscale. Both operations
 * check their arguments, look up a context for the exact sizes and formats, and pass it plane
 * pointers and strides. The contexts belong to a cache local to the thread: callers must not free
 * them, and a later lookup on that thread may evict one, so a pointer should not be kept.
 */
#include "ImageFilter/Scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace pf::image::scaler {

namespace {

struct Entry {
    int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    AVPixelFormat srcFormat = AV_PIX_FMT_NONE, dstFormat = AV_PIX_FMT_NONE;
    SwsContext* context = nullptr;
    // Clock value of the last use; 0 marks a slot never filled, which is therefore taken before
    // any live context is given up.
    uint64_t used = 0;
};

// A few contexts per thread, the least recently used one given up: a frame's road (a crop
// scale, a format conversion) needs two or three at once, and each costs a rebuild when lost.
struct ContextCache {
    static constexpr int kSize = 6;
    Entry entries[kSize];
    uint64_t clock = 0;
    ~ContextCache()
    {
        for (Entry& e : entries)
            sws_freeContext(e.context);
    }
};

} // namespace

SwsContext* context(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat)
{
    // Decode queues and transcoders render on their own threads: contexts are per thread.
    thread_local ContextCache cache;
    Entry* oldest = &cache.entries[0];
    for (Entry& e : cache.entries) {
        // A failed creation is stored as a null context; testing for it here makes the next
        // request try again.
        if (e.context && e.srcW == srcW && e.srcH == srcH && e.srcFormat == srcFormat && e.dstW == dstW
            && e.dstH == dstH && e.dstFormat == dstFormat) {
            e.used = ++cache.clock;
            return e.context;
        }
        if (e.used < oldest->used)
            oldest = &e;
    }
    // The entry holds a plain pointer, so the old context must be freed before it is overwritten.
    sws_freeContext(oldest->context);
    *oldest = Entry {srcW, srcH, dstW, dstH, srcFormat, dstFormat,
                     sws_getContext(srcW, srcH, srcFormat, dstW, dstH, dstFormat, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr),
                     ++cache.clock};
    return oldest->context;
}

bool scaleRGBA(const uchar* src, qsizetype srcStride, int srcW, int srcH, uchar* dst, qsizetype dstStride, int dstW,
               int dstH)
{
    if (!src || !dst || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return false;
    SwsContext* sws = context(srcW, srcH, AV_PIX_FMT_RGBA, dstW, dstH, AV_PIX_FMT_RGBA);
    if (!sws)
        return false;
    const uint8_t* srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {int(srcStride), 0, 0, 0};
    uint8_t* dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {int(dstStride), 0, 0, 0};
    // Fewer rows than asked for counts as failure, which lets kernels::scale clear its target.
    return sws_scale(sws, srcPlanes, srcStrides, 0, srcH, dstPlanes, dstStrides) == dstH;
}

bool convert(const uchar* rgba, qsizetype stride, int w, int h, AVFrame* frame)
{
    // The frame's buffers must already be allocated, since the scaler writes straight into them.
    if (!rgba || !frame || !frame->data[0] || w <= 0 || h <= 0)
        return false;
    const auto format = AVPixelFormat(frame->format);
    // Tested before the lookup, so an unsupported format does not push a useful context out of the
    // cache.
    if (!sws_isSupportedOutput(format))
        return false;
    SwsContext* sws = context(w, h, AV_PIX_FMT_RGBA, frame->width, frame->height, format);
    if (!sws)
        return false;
    const uint8_t* srcPlanes[4] = {rgba, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {int(stride), 0, 0, 0};
    return sws_scale(sws, srcPlanes, srcStrides, 0, h, frame->data, frame->linesize) > 0;
}

} // namespace pf::image::scaler
