// Decoded frames in the layer: the frame source, and the direct road from a YUV 4:2:0 frame
// to a YUV 4:2:0 output that edited video frames take when their recipe allows it.
#include "ImageFilter/ImageNodes.h"
#include "ImageFilter/Scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace pf::image {

// ---- frame source --------------------------------------------------------------------------

FrameNode::FrameNode(AVFrame* frame)
    : Node(QRectF(0, 0, frame ? frame->width : 0, frame ? frame->height : 0)), m_frame(frame)
{
}

FrameNode::~FrameNode()
{
    av_frame_free(&m_frame);
}

namespace {

// Planar formats of one byte a sample can be entered at any (chroma-aligned) pixel.
bool isPlainPlanar(const AVPixFmtDescriptor* d)
{
    if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    for (int c = 0; c < d->nb_components; ++c)
        if (d->comp[c].depth > 8 || d->comp[c].step != 1)
            return false;
    return true;
}

void offsetPlanes(const AVFrame* f, const AVPixFmtDescriptor* d, int x, int row, const uint8_t* planes[4])
{
    for (int p = 0; p < 4; ++p)
        planes[p] = f->data[p];
    for (int c = 0; c < d->nb_components; ++c) {
        const int p = d->comp[c].plane;
        const bool chroma = (c == 1 || c == 2) && d->nb_components >= 3;
        const int px = chroma ? x >> d->log2_chroma_w : x;
        const int py = chroma ? row >> d->log2_chroma_h : row;
        planes[p] = f->data[p] + qsizetype(py) * f->linesize[p] + px;
    }
}

} // namespace

void FrameNode::render(const Target& target) const
{
    const int w = m_frame->width, h = m_frame->height;
    const IRect inside = target.rect.intersected(IRect {0, 0, w, h});
    target.clearOutside(inside);
    if (inside.isEmpty() || !m_frame->data[0])
        return;
    const auto format = AVPixelFormat(m_frame->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // Only the rows and columns asked for, widened to whole chroma samples.
    int x0 = 0, x1 = w, r0 = 0, r1 = h;
    if (isPlainPlanar(d)) {
        const int ax = 1 << d->log2_chroma_w, ay = 1 << d->log2_chroma_h;
        x0 = inside.x / ax * ax;
        x1 = std::min(w, (inside.right() + ax - 1) / ax * ax);
        r0 = (h - inside.top()) / ay * ay;
        r1 = std::min(h, (h - inside.y + ay - 1) / ay * ay);
    }
    SwsContext* sws = scaler::context(x1 - x0, r1 - r0, format, x1 - x0, r1 - r0, AV_PIX_FMT_RGBA);
    if (!sws) {
        target.sub(inside).clear();
        return;
    }
    const uint8_t* planes[4];
    if (isPlainPlanar(d))
        offsetPlanes(m_frame, d, x0, r0, planes);
    else
        std::copy(m_frame->data, m_frame->data + 4, planes);
    Scratch pixels(IRect {0, 0, x1 - x0, r1 - r0});
    uint8_t* out[4] = {pixels.target().bits, nullptr, nullptr, nullptr};
    const int outStride[4] = {int(pixels.target().stride), 0, 0, 0};
    sws_scale(sws, planes, m_frame->linesize, 0, r1 - r0, out, outStride);
    const uchar* first = pixels.target().bits + qsizetype(h - inside.top() - r0) * pixels.target().stride
        + qsizetype(inside.x - x0) * 4;
    const Target part = target.sub(inside);
    kernels::copyRect(part, first, pixels.target().stride);
    if (d && (d->flags & AV_PIX_FMT_FLAG_ALPHA)) {
        // The layer keeps premultiplied pixels.
        for (int i = 0; i < part.rect.h; ++i) {
            uchar* p = part.bits + qsizetype(i) * part.stride;
            for (int x = 0; x < part.rect.w; ++x, p += 4)
                for (int c = 0; c < 3; ++c)
                    p[c] = uchar((p[c] * p[3] + 127) / 255);
        }
    }
}

bool FrameNode::renderScaled(const Target& target, const IRect& dst, const IRect& visible, bool hflip,
                             bool vflip) const
{
    const int w = m_frame->width, h = m_frame->height;
    const auto format = AVPixelFormat(m_frame->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!m_frame->data[0] || w <= 0 || h <= 0 || !isPlainPlanar(d) || (d->flags & AV_PIX_FMT_FLAG_ALPHA)
        || dst.isEmpty())
        return false;
    SwsContext* sws = scaler::context(w, h, format, dst.w, dst.h, AV_PIX_FMT_RGBA);
    if (!sws)
        return false;
    const uint8_t* planes[4] = {m_frame->data[0], m_frame->data[1], m_frame->data[2], m_frame->data[3]};
    int strides[4] = {m_frame->linesize[0], m_frame->linesize[1], m_frame->linesize[2], m_frame->linesize[3]};
    if (vflip)
        for (int p = 0; p < 4 && planes[p]; ++p) {
            const bool chroma = (p == 1 || p == 2) && d->nb_components >= 3;
            const int rows = chroma ? AV_CEIL_RSHIFT(h, d->log2_chroma_h) : h;
            planes[p] += qsizetype(rows - 1) * strides[p];
            strides[p] = -strides[p];
        }
    // The scaler writes past a row's end: into a scratch of its own, then the visible part.
    Scratch scaled(dst);
    const Target& s = scaled.target();
    uint8_t* out[4] = {s.bits, nullptr, nullptr, nullptr};
    const int outStride[4] = {int(s.stride), 0, 0, 0};
    if (sws_scale(sws, planes, strides, 0, h, out, outStride) != dst.h)
        return false;
    if (hflip)
        for (int i = 0; i < dst.h; ++i)
            kernels::reverseRow(s.bits + qsizetype(i) * s.stride, dst.w);
    kernels::copyRect(target.sub(visible), s.pixel(visible.x, visible.top() - 1), s.stride);
    return true;
}

// ---- the direct road -----------------------------------------------------------------------

namespace {

// BT.601 with video levels, as the scaler converts by default.
constexpr float kYScale = 255.f / 219.f;
constexpr float kRV = 1.596027f, kGU = -0.391762f, kGV = -0.812968f, kBU = 2.017232f;
constexpr float kYR = 65.481f / 255.f, kYG = 128.553f / 255.f, kYB = 24.966f / 255.f;
constexpr float kUR = -37.797f / 255.f, kUG = -74.203f / 255.f, kUB = 112.f / 255.f;
constexpr float kVR = 112.f / 255.f, kVG = -93.786f / 255.f, kVB = -18.214f / 255.f;

inline uint8_t sample(float v)
{
    return uint8_t(v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f));
}

struct Yuv {
    uint8_t y, u, v;
};

// Premultiplied RGB bytes, 0..255, as video levels.
Yuv toYuv(float r, float g, float b)
{
    return {sample(16.f + kYR * r + kYG * g + kYB * b), sample(128.f + kUR * r + kUG * g + kUB * b),
            sample(128.f + kVR * r + kVG * g + kVB * b)};
}

void fillPlaneRect(uint8_t* plane, int stride, int x, int y, int w, int h, uint8_t value)
{
    for (int i = 0; i < h; ++i)
        std::memset(plane + qsizetype(y + i) * stride + x, value, size_t(w));
}

// Everything of the frame outside the picture's rectangle (even corners) takes the colour.
void fillAround(AVFrame* f, const IRect& pic, const Yuv& c)
{
    const int W = f->width, H = f->height;
    const int planes[3] = {0, 1, 2};
    for (int p : planes) {
        const int s = p == 0 ? 0 : 1;
        const int w = p == 0 ? W : (W + 1) / 2, h = p == 0 ? H : (H + 1) / 2;
        const int x0 = pic.x >> s, y0 = pic.y >> s, x1 = (pic.x + pic.w) >> s, y1 = (pic.y + pic.h) >> s;
        const uint8_t v = p == 0 ? c.y : p == 1 ? c.u : c.v;
        fillPlaneRect(f->data[p], f->linesize[p], 0, 0, w, y0, v);
        fillPlaneRect(f->data[p], f->linesize[p], 0, y1, w, h - y1, v);
        fillPlaneRect(f->data[p], f->linesize[p], 0, y0, x0, y1 - y0, v);
        fillPlaneRect(f->data[p], f->linesize[p], x1, y0, w - x1, y1 - y0, v);
    }
}

void mirrorRows(uint8_t* plane, int stride, int x, int y, int w, int h)
{
    for (int i = 0; i < h; ++i) {
        uint8_t* row = plane + qsizetype(y + i) * stride + x;
        std::reverse(row, row + w);
    }
}

// One colour matrix that keeps alpha, folded with the YUV conversions: channel r of a pixel's
// RGB (0..255, before the clamp) is p[r][0] * Y + p[r][1] * U + p[r][2] * V + off[r].
struct FoldedMatrix {
    float p[3][3];
    float off[3];
};

FoldedMatrix fold(const float (&m)[4][5])
{
    const float c[3][3] = { { kYScale, 0.f, kRV }, { kYScale, kGU, kGV }, { kYScale, kBU, 0.f } };
    FoldedMatrix f;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            f.p[r][k] = m[r][0] * c[0][k] + m[r][1] * c[1][k] + m[r][2] * c[2][k];
        f.off[r] = 255.f * m[r][4] - (f.p[r][0] * 16.f + f.p[r][1] * 128.f + f.p[r][2] * 128.f);
    }
    return f;
}

// The matrix in float, per pixel a few multiplies on the luma, the chroma's part once per
// 2 x 2 block; the RGB clamped per channel, the chroma made from the block's mean RGB. The
// loops run over plain arrays so that the compiler can do several pixels at once.
void matrixOnYuvFloat(AVFrame* f, const IRect& pic, const FoldedMatrix& fm)
{
    const int w = pic.w;
    thread_local std::vector<float> scratch;
    scratch.resize(size_t(w) * 6);
    float* __restrict cr = scratch.data();
    float* __restrict cg = cr + w;
    float* __restrict cb = cg + w;
    float* __restrict sr = cb + w;
    float* __restrict sg = sr + w;
    float* __restrict sb = sg + w;
    // Plain locals: stores through byte pointers could otherwise alias the coefficients.
    const float p00 = fm.p[0][0], p01 = fm.p[0][1], p02 = fm.p[0][2], p10 = fm.p[1][0], p11 = fm.p[1][1];
    const float p12 = fm.p[1][2], p20 = fm.p[2][0], p21 = fm.p[2][1], p22 = fm.p[2][2];
    const float o0 = fm.off[0], o1 = fm.off[1], o2 = fm.off[2];
    for (int j = 0; j < pic.h / 2; ++j) {
        uint8_t* __restrict u = f->data[1] + qsizetype(pic.y / 2 + j) * f->linesize[1] + pic.x / 2;
        uint8_t* __restrict v = f->data[2] + qsizetype(pic.y / 2 + j) * f->linesize[2] + pic.x / 2;
        for (int i = 0; i < w / 2; ++i) {
            const float cu = u[i], cv = v[i];
            cr[2 * i] = cr[2 * i + 1] = p01 * cu + p02 * cv + o0;
            cg[2 * i] = cg[2 * i + 1] = p11 * cu + p12 * cv + o1;
            cb[2 * i] = cb[2 * i + 1] = p21 * cu + p22 * cv + o2;
        }
        for (int k = 0; k < 2; ++k) {
            uint8_t* __restrict y = f->data[0] + qsizetype(pic.y + 2 * j + k) * f->linesize[0] + pic.x;
            const float add = k == 0 ? 0.f : 1.f;
            int x = 0;
#if defined(__SSE2__)
            const __m128 vp00 = _mm_set1_ps(p00), vp10 = _mm_set1_ps(p10), vp20 = _mm_set1_ps(p20);
            const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.f), vadd = _mm_set1_ps(add);
            const __m128 yr = _mm_set1_ps(kYR), yg = _mm_set1_ps(kYG), yb = _mm_set1_ps(kYB), y0 = _mm_set1_ps(16.5f);
            for (; x + 4 <= w; x += 4) {
                int32_t four;
                std::memcpy(&four, y + x, 4);
                const __m128i bytes = _mm_cvtsi32_si128(four);
                const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
                const __m128 yy = _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, _mm_setzero_si128()));
                const __m128 r = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(vp00, yy), _mm_loadu_ps(cr + x)), zero), top);
                const __m128 g = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(vp10, yy), _mm_loadu_ps(cg + x)), zero), top);
                const __m128 b = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(vp20, yy), _mm_loadu_ps(cb + x)), zero), top);
                const __m128 out = _mm_add_ps(_mm_add_ps(y0, _mm_mul_ps(yr, r)), _mm_add_ps(_mm_mul_ps(yg, g), _mm_mul_ps(yb, b)));
                const __m128i ints = _mm_cvttps_epi32(out);
                const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(ints, ints), _mm_setzero_si128());
                four = _mm_cvtsi128_si32(packed);
                std::memcpy(y + x, &four, 4);
                _mm_storeu_ps(sr + x, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(sr + x), vadd), r));
                _mm_storeu_ps(sg + x, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(sg + x), vadd), g));
                _mm_storeu_ps(sb + x, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(sb + x), vadd), b));
            }
#endif
            for (; x < w; ++x) {
                const float yy = y[x];
                const float r = std::min(std::max(p00 * yy + cr[x], 0.f), 255.f);
                const float g = std::min(std::max(p10 * yy + cg[x], 0.f), 255.f);
                const float b = std::min(std::max(p20 * yy + cb[x], 0.f), 255.f);
                // Within 16..235 for any r, g, b in 0..255: no clamp needed.
                y[x] = uint8_t(int(16.5f + kYR * r + kYG * g + kYB * b));
                sr[x] = sr[x] * add + r;
                sg[x] = sg[x] * add + g;
                sb[x] = sb[x] * add + b;
            }
        }
        for (int i = 0; i < w / 2; ++i) {
            const float r = 0.25f * (sr[2 * i] + sr[2 * i + 1]);
            const float g = 0.25f * (sg[2 * i] + sg[2 * i + 1]);
            const float b = 0.25f * (sb[2 * i] + sb[2 * i + 1]);
            u[i] = uint8_t(int(128.5f + kUR * r + kUG * g + kUB * b));
            v[i] = uint8_t(int(128.5f + kVR * r + kVG * g + kVB * b));
        }
    }
}

#if defined(__SSE2__)
// The same step in 16-bit fixed point (YuvMatrixKernel.h): the RGB in sixteenths of a level,
// clamped per channel as in float; luma and chroma come out within a tenth of a level of the
// float form's before their rounding, at a small part of its cost.
struct FixedCoefficients {
    int16_t yGain[3]; // the luma's gain per channel, in 2^-13
    int32_t uvGain[3]; // the U and V gains per channel as a pair of 16-bit values, in 2^-(shift + 4)
    int32_t base[3]; // the offset per channel, in 2^-(shift + 4)
    int shift;
};

// False where the gains do not fit (4 and more on the luma): the float form takes those.
bool fixedCoefficients(const FoldedMatrix& fm, FixedCoefficients& c)
{
    float chromaGain = 0.f;
    for (int r = 0; r < 3; ++r) {
        if (!std::isfinite(fm.p[r][0]) || !std::isfinite(fm.p[r][1]) || !std::isfinite(fm.p[r][2])
            || !std::isfinite(fm.off[r]) || std::fabs(fm.p[r][0]) >= 3.99f || std::fabs(fm.off[r]) > 1e5f)
            return false;
        chromaGain = std::max({ chromaGain, std::fabs(fm.p[r][1]), std::fabs(fm.p[r][2]) });
    }
    // The chroma's part of the RGB is summed exactly in 32 bits from 16-bit gains.
    int bits = 14;
    while (bits > 11 && chromaGain * float(1 << bits) > 32767.f)
        --bits;
    if (chromaGain * float(1 << bits) > 32767.f)
        return false;
    c.shift = bits - 4;
    for (int r = 0; r < 3; ++r) {
        c.yGain[r] = int16_t(std::lround(fm.p[r][0] * 8192.f));
        const auto pu = uint16_t(int16_t(std::lround(fm.p[r][1] * float(1 << bits))));
        const auto pv = uint16_t(int16_t(std::lround(fm.p[r][2] * float(1 << bits))));
        c.uvGain[r] = int32_t(uint32_t(pu) | uint32_t(pv) << 16);
        // Half a sixteenth for the rounding of the chroma's part, half for the luma's product.
        c.base[r] = int32_t(std::lround(fm.off[r] * float(1 << bits))) + (1 << (bits - 4));
    }
    return true;
}

// The luma weights in 2^-15, and 16.5 in 2^-5 plus one for the three products' rounding down.
constexpr int16_t kLuma[3] = { 8414, 16520, 3208 };
constexpr int16_t kLumaBase = 16 * 32 + 16 + 1;
// The chroma weights in 2^-15, each row summing to 0 so that grey stays at 128; 128.5 in 2^-21.
constexpr int16_t kChromaU[3] = { -4857, -9535, 14392 };
constexpr int16_t kChromaV[3] = { 14392, -12052, -2340 };
constexpr int32_t kChromaBase = 257 << 20;

namespace sse2 {

// Eight blocks (16 x 2 pixels) a step.
struct Lanes {
    using T = __m128i;
    static constexpr int kBlocks = 8;
    static T zero() { return _mm_setzero_si128(); }
    static T set16(int16_t v) { return _mm_set1_epi16(v); }
    static T set32(int32_t v) { return _mm_set1_epi32(v); }
    static T add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T adds16(T a, T b) { return _mm_adds_epi16(a, b); }
    static T mulhi16(T a, T b) { return _mm_mulhi_epi16(a, b); }
    static T min16(T a, T b) { return _mm_min_epi16(a, b); }
    static T max16(T a, T b) { return _mm_max_epi16(a, b); }
    template <int n> static T slli16(T a) { return _mm_slli_epi16(a, n); }
    template <int n> static T srai16(T a) { return _mm_srai_epi16(a, n); }
    template <int n> static T srai32(T a) { return _mm_srai_epi32(a, n); }
    static T sra32(T a, __m128i count) { return _mm_sra_epi32(a, count); }
    static T add32(T a, T b) { return _mm_add_epi32(a, b); }
    static T madd16(T a, T b) { return _mm_madd_epi16(a, b); }
    static T packs32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T packus16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T unpacklo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T unpackhi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T unpacklo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T unpackhi16(T a, T b) { return _mm_unpackhi_epi16(a, b); }
    static T loadLuma(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void storeLuma(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static T loadChroma(const uint8_t* p)
    {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    // The U bytes in the low half, the V bytes in the high one.
    static void storeChroma(uint8_t* u, uint8_t* v, T both)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_unpackhi_epi64(both, both));
    }
};

#include "ImageFilter/YuvMatrixKernel.h"

} // namespace sse2

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define PF_YUV_MATRIX_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {

// Sixteen blocks (32 x 2 pixels) a step: each 128-bit half does what the SSE2 form does with
// eight, so only the chroma's loads and stores cross the halves.
struct Lanes {
    using T = __m256i;
    static constexpr int kBlocks = 16;
    static T zero() { return _mm256_setzero_si256(); }
    static T set16(int16_t v) { return _mm256_set1_epi16(v); }
    static T set32(int32_t v) { return _mm256_set1_epi32(v); }
    static T add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T adds16(T a, T b) { return _mm256_adds_epi16(a, b); }
    static T mulhi16(T a, T b) { return _mm256_mulhi_epi16(a, b); }
    static T min16(T a, T b) { return _mm256_min_epi16(a, b); }
    static T max16(T a, T b) { return _mm256_max_epi16(a, b); }
    template <int n> static T slli16(T a) { return _mm256_slli_epi16(a, n); }
    template <int n> static T srai16(T a) { return _mm256_srai_epi16(a, n); }
    template <int n> static T srai32(T a) { return _mm256_srai_epi32(a, n); }
    static T sra32(T a, __m128i count) { return _mm256_sra_epi32(a, count); }
    static T add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T madd16(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T packs32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T packus16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T unpacklo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T unpackhi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T unpacklo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T unpackhi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T loadLuma(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void storeLuma(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Samples 0..7 as words in the low half, 8..15 in the high one.
    static T loadChroma(const uint8_t* p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // Each half holds eight U bytes, then eight V bytes.
    static void storeChroma(uint8_t* u, uint8_t* v, T both)
    {
        const T ordered = _mm256_permute4x64_epi64(both, 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(ordered));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(ordered, 1));
    }
};

#include "ImageFilter/YuvMatrixKernel.h"

} // namespace avx2
#pragma GCC pop_options
#endif
#endif

void matrixOnYuv(AVFrame* f, const IRect& pic, const float (&m)[4][5])
{
    const FoldedMatrix folded = fold(m);
#if defined(__SSE2__)
    FixedCoefficients fixed;
    if (fixedCoefficients(folded, fixed)) {
        int first = 0;
#if defined(PF_YUV_MATRIX_AVX2)
        static const bool hasAvx2 = __builtin_cpu_supports("avx2");
        if (hasAvx2)
            first = avx2::matrixBlocks(fixed, f, pic, 0, false);
#endif
        sse2::matrixBlocks(fixed, f, pic, first, true);
        return;
    }
#endif
    matrixOnYuvFloat(f, pic, folded);
}

// Any per-pixel stages: rows of straight colour through the layer's own stage code, laid
// over the background (premultiplied, 0..1), back to YUV.
void stagesOnYuv(AVFrame* f, const IRect& pic, const std::vector<ColorStage>& stages, const float (&bg)[4], int layerX,
                 int layerTopRow)
{
    thread_local std::vector<float> rows;
    const int w = pic.w;
    rows.resize(size_t(w) * 8);
    float* row[2] = {rows.data(), rows.data() + size_t(w) * 4};
    for (int j = 0; j < pic.h / 2; ++j) {
        uint8_t* ys[2];
        ys[0] = f->data[0] + qsizetype(pic.y + 2 * j) * f->linesize[0] + pic.x;
        ys[1] = ys[0] + f->linesize[0];
        uint8_t* u = f->data[1] + qsizetype(pic.y / 2 + j) * f->linesize[1] + pic.x / 2;
        uint8_t* v = f->data[2] + qsizetype(pic.y / 2 + j) * f->linesize[2] + pic.x / 2;
        for (int k = 0; k < 2; ++k) {
            float* px = row[k];
            for (int x = 0; x < w; ++x, px += 4) {
                const float yy = kYScale * (float(ys[k][x]) - 16.f);
                const float cu = float(u[x / 2]) - 128.f, cv = float(v[x / 2]) - 128.f;
                px[0] = std::clamp((yy + kRV * cv) / 255.f, 0.f, 1.f);
                px[1] = std::clamp((yy + kGU * cu + kGV * cv) / 255.f, 0.f, 1.f);
                px[2] = std::clamp((yy + kBU * cu) / 255.f, 0.f, 1.f);
                px[3] = 1.f;
            }
            kernels::runStagesOnRow(stages, row[k], w, layerX, layerTopRow - (2 * j + k));
            px = row[k];
            for (int x = 0; x < w; ++x, px += 4) {
                const float a = std::clamp(px[3], 0.f, 1.f);
                for (int c = 0; c < 3; ++c)
                    px[c] = 255.f * (std::clamp(px[c], 0.f, 1.f) * a + bg[c] * (1.f - a));
                ys[k][x] = sample(16.f + kYR * px[0] + kYG * px[1] + kYB * px[2]);
            }
        }
        for (int i = 0; i < w / 2; ++i) {
            float s[3];
            for (int c = 0; c < 3; ++c)
                s[c] = 0.25f * (row[0][8 * i + c] + row[0][8 * i + 4 + c] + row[1][8 * i + c] + row[1][8 * i + 4 + c]);
            u[i] = sample(128.f + kUR * s[0] + kUG * s[1] + kUB * s[2]);
            v[i] = sample(128.f + kVR * s[0] + kVG * s[1] + kVB * s[2]);
        }
    }
}

// Lays a plane of w x h turned a quarter into one of h x w: row r takes the source's column r
// (or w - 1 - r), column c the source's row c (or h - 1 - c). In tiles, so that both sides stay
// in the cache.
void turnPlane(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst, int dstStride, bool reverseRows,
               bool reverseColumns)
{
    constexpr int kTile = 32;
    for (int r0 = 0; r0 < w; r0 += kTile) {
        const int r1 = std::min(w, r0 + kTile);
        for (int c0 = 0; c0 < h; c0 += kTile) {
            const int c1 = std::min(h, c0 + kTile);
            for (int r = r0; r < r1; ++r) {
                const uint8_t* column = src + (reverseRows ? w - 1 - r : r);
                uint8_t* row = dst + qsizetype(r) * dstStride;
                if (reverseColumns)
                    for (int c = c0; c < c1; ++c)
                        row[c] = column[qsizetype(h - 1 - c) * srcStride];
                else
                    for (int c = c0; c < c1; ++c)
                        row[c] = column[qsizetype(c) * srcStride];
            }
        }
    }
}

// A reusable YUV 4:2:0 frame of the calling thread.
class ScratchFrame {
public:
    ~ScratchFrame() { av_frame_free(&m_frame); }
    AVFrame* get() const { return m_frame; }
    void reset(int w, int h)
    {
        av_frame_free(&m_frame);
        m_frame = av_frame_alloc();
        if (!m_frame)
            return;
        m_frame->width = w;
        m_frame->height = h;
        m_frame->format = AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(m_frame, 32) < 0)
            av_frame_free(&m_frame);
    }

private:
    AVFrame* m_frame = nullptr;
};

// Lays a picture made at (0, 0) into the frame at an odd place: the luma as it is, each chroma
// sample the mean of what its four pixels hold (the picture's chroma or the bars').
void layIn(const AVFrame* picture, AVFrame* frame, const IRect& at, const Yuv& bars)
{
    for (int r = 0; r < at.h; ++r)
        std::memcpy(frame->data[0] + qsizetype(at.y + r) * frame->linesize[0] + at.x,
                    picture->data[0] + qsizetype(r) * picture->linesize[0], size_t(at.w));
    const int cx0 = at.x / 2, cy0 = at.y / 2;
    const int cx1 = std::min((at.x + at.w + 1) / 2, (frame->width + 1) / 2);
    const int cy1 = std::min((at.y + at.h + 1) / 2, (frame->height + 1) / 2);
    for (int p = 1; p < 3; ++p) {
        const int bar = p == 1 ? bars.u : bars.v;
        for (int cy = cy0; cy < cy1; ++cy) {
            uint8_t* row = frame->data[p] + qsizetype(cy) * frame->linesize[p];
            for (int cx = cx0; cx < cx1; ++cx) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = 2 * cx + dx - at.x, y = 2 * cy + dy - at.y;
                        sum += (x < 0 || y < 0 || x >= at.w || y >= at.h)
                            ? bar
                            : picture->data[p][qsizetype(y / 2) * picture->linesize[p] + x / 2];
                    }
                row[cx] = uint8_t((sum + 2) / 4);
            }
        }
    }
}

} // namespace

bool renderFrameDirect(const Node& node, AVFrame* frame, const IRect& region)
{
    if (!frame || frame->format != AV_PIX_FMT_YUV420P || frame->width != region.w || frame->height != region.h)
        return false;
    const Node* n = &node;
    if (auto* crop = dynamic_cast<const CropNode*>(n)) {
        if (!crop->crop().contains(region))
            return false;
        n = crop->child().get();
    }
    // Straight bytes of the background, premultiplied (a clear one leaves black in video).
    uchar background[4] = {0, 0, 0, 0};
    if (auto* composite = dynamic_cast<const CompositeNode*>(n)) {
        auto* color = dynamic_cast<const ColorNode*>(composite->background().get());
        if (composite->mode() != CompositeMode::SourceOver || !color)
            return false;
        const uint32_t packed = color->packed();
        std::memcpy(background, &packed, 4);
        n = composite->source().get();
    }
    const std::vector<ColorStage>* stages = nullptr;
    if (auto* program = dynamic_cast<const ColorProgramNode*>(n)) {
        stages = &program->stages();
        // Matrices and monochrome commute with a scale; lights and screens hang on the place.
        for (const ColorStage& stage : *stages)
            if (stage.kind != ColorStage::Kind::Matrix && stage.kind != ColorStage::Kind::Monochrome)
                return false;
        n = program->child().get();
    }
    const Node* picture = n;
    bool hflip = false, vflip = false;
    // A quarter turn: the picture is scaled upright, then each plane turned into place, its
    // rows (the source's columns) and columns (the source's rows) walked either way.
    bool turned = false, reverseRows = false, reverseColumns = false;
    if (auto* transform = dynamic_cast<const TransformNode*>(n)) {
        const QTransform& t = transform->transform();
        const auto zero = [](double v) { return std::fabs(v) <= 1e-9; };
        if (!t.isAffine())
            return false;
        if (zero(t.m11()) && zero(t.m22()) && !zero(t.m12()) && !zero(t.m21())) {
            turned = true;
            // Frame rows run down, the picture's y up.
            reverseRows = t.m12() > 0;
            reverseColumns = t.m21() > 0;
        } else if (zero(t.m12()) && zero(t.m21())) {
            hflip = t.m11() < 0;
            vflip = t.m22() < 0;
        } else {
            return false;
        }
        n = transform->child().get();
    }
    const Node* cropped = n;
    if (auto* crop = dynamic_cast<const CropNode*>(n))
        n = crop->child().get();
    auto* source = dynamic_cast<const FrameNode*>(n);
    if (!source)
        return false;
    const AVFrame* in = source->frame();
    if (in->format != AV_PIX_FMT_YUV420P && in->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const IRect src = pixelRect(cropped->extent());
    const IRect dst = pixelRect(picture->extent());
    if (src.isEmpty() || dst.isEmpty() || dst.intersected(region) != dst)
        return false;
    // Frame rows count from the top; 4:2:0 source planes are entered at even places only.
    const IRect out {dst.x - region.x, region.top() - dst.top(), dst.w, dst.h};
    const int srcX = src.x, srcRow = in->height - src.top();
    const bool odd = (out.x | out.y | out.w | out.h) & 1;
    if (((srcX | srcRow) & 1) || (odd && hflip))
        return false;
    // A turned picture is scaled to its upright size first.
    const int scaledW = turned ? out.h : out.w, scaledH = turned ? out.w : out.h;
    SwsContext* sws = scaler::context(src.w, src.h, AVPixelFormat(in->format), scaledW, scaledH, AV_PIX_FMT_YUV420P);
    if (!sws)
        return false;
    // A picture at odd places (a letterbox of odd height, say) is made in a frame of its own
    // and laid in afterwards, its chroma shared with the bars where a sample covers both.
    AVFrame* work = frame;
    IRect area = out;
    if (odd) {
        thread_local ScratchFrame scratch;
        const int w = (out.w + 1) & ~1, h = (out.h + 1) & ~1;
        if (!scratch.get() || scratch.get()->width != w || scratch.get()->height != h) {
            scratch.reset(w, h);
            if (!scratch.get())
                return false;
        }
        work = scratch.get();
        area = IRect {0, 0, w, h};
    }

    const float bg[4] = {background[0] / 255.f, background[1] / 255.f, background[2] / 255.f, background[3] / 255.f};
    const Yuv bgYuv = toYuv(255.f * bg[0], 255.f * bg[1], 255.f * bg[2]);

    const uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int strides[4] = {0, 0, 0, 0};
    const int chromaRows = (src.h + 1) / 2;
    for (int p = 0; p < 3; ++p) {
        const int s = p == 0 ? 0 : 1;
        const int rows = p == 0 ? src.h : chromaRows;
        planes[p] = in->data[p] + qsizetype(srcRow >> s) * in->linesize[p] + (srcX >> s);
        strides[p] = in->linesize[p];
        if (vflip) {
            planes[p] += qsizetype(rows - 1) * in->linesize[p];
            strides[p] = -in->linesize[p];
        }
    }
    uint8_t* targets[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int p = 0; p < 3; ++p) {
        const int s = p == 0 ? 0 : 1;
        targets[p] = work->data[p] + qsizetype(area.y >> s) * work->linesize[p] + (area.x >> s);
    }
    if (turned) {
        thread_local ScratchFrame upright;
        if (!upright.get() || upright.get()->width != scaledW || upright.get()->height != scaledH) {
            upright.reset(scaledW, scaledH);
            if (!upright.get())
                return false;
        }
        AVFrame* u = upright.get();
        sws_scale(sws, planes, strides, 0, src.h, u->data, u->linesize);
        for (int p = 0; p < 3; ++p) {
            const int s = p == 0 ? 0 : 1;
            turnPlane(u->data[p], u->linesize[p], (scaledW + s) >> s, (scaledH + s) >> s, targets[p],
                      work->linesize[p], reverseRows, reverseColumns);
        }
    } else {
        sws_scale(sws, planes, strides, 0, src.h, targets, work->linesize);
    }
    // The bars go in after the scale, which writes past the picture's right edge.
    if (out.w != frame->width || out.h != frame->height)
        fillAround(frame, out, bgYuv);
    if (hflip)
        for (int p = 0; p < 3; ++p) {
            const int s = p == 0 ? 0 : 1;
            mirrorRows(work->data[p], work->linesize[p], area.x >> s, area.y >> s, area.w >> s, area.h >> s);
        }
    if (odd) {
        // The even frame's extra column and row repeat the picture's last ones, so that the
        // colour step's 2 x 2 blocks see only the picture.
        uint8_t* luma = work->data[0];
        const int ls = work->linesize[0];
        if (out.w < area.w)
            for (int r = 0; r < out.h; ++r)
                luma[qsizetype(r) * ls + out.w] = luma[qsizetype(r) * ls + out.w - 1];
        if (out.h < area.h)
            std::memcpy(luma + qsizetype(out.h) * ls, luma + qsizetype(out.h - 1) * ls, size_t(area.w));
    }

    if (stages && !stages->empty()) {
        if (stages->size() == 1 && stages->front().kind == ColorStage::Kind::Matrix
            && kernels::keepsAlpha(stages->front()))
            matrixOnYuv(work, area, stages->front().m);
        else
            stagesOnYuv(work, area, *stages, bg, dst.x, dst.top() - 1);
    }
    if (odd)
        layIn(work, frame, out, bgYuv);
    return true;
}

} // namespace pf::image
