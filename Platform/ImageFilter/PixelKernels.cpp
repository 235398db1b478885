// The per-pixel loops of the layer: plain functions over rows, no calls per pixel.
#include "ImageFilter/ImageNodes.h"
#include "ImageFilter/Scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::image::kernels {

namespace {

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t div255(uint32_t x)
{
    // The second shift folds x / 256 back in, which turns a divide by 256 into a rounded divide by
    // 255. For x = 65025 the sum is 65153, plus 254 makes 65407, and the result is 255. For 127 it
    // is 0 and for 128 it is 1.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace

void reverseRow(uchar* row, int w)
{
    // Swapping whole 32-bit words mirrors the pixels while the four bytes inside each keep their
    // order.
    auto* p = reinterpret_cast<uint32_t*>(row);
    std::reverse(p, p + w);
}

void copyRect(const Target& dst, const uchar* srcBits, qsizetype srcStride)
{
    // Only the visible width is copied, row by row, because the two strides may differ and the
    // source stride may be negative, as scale() passes it for a vertical flip.
    const size_t bytes = size_t(dst.rect.w) * 4;
    for (int i = 0; i < dst.rect.h; ++i)
        std::memcpy(dst.bits + qsizetype(i) * dst.stride, srcBits + qsizetype(i) * srcStride, bytes);
}

// The vertical flip is done by walking the source upwards and the horizontal one by reversing the
// finished rows in dst, so the source is never written. Equal sizes skip the scaler, and a failed
// scale leaves dst clear rather than holding old pixels.
void scale(const uchar* srcBits, qsizetype srcStride, int srcW, int srcH, const Target& dst, bool hflip, bool vflip)
{
    const uchar* first = srcBits;
    qsizetype stride = srcStride;
    if (vflip) {
        // With 4 rows of 400 bytes the walk starts at byte 1200 and goes on to 800, 400 and 0.
        first = srcBits + qsizetype(srcH - 1) * srcStride;
        stride = -srcStride;
    }
    if (srcW == dst.rect.w && srcH == dst.rect.h)
        copyRect(dst, first, stride);
    else if (!scaler::scaleRGBA(first, stride, srcW, srcH, dst.bits, dst.stride, dst.rect.w, dst.rect.h))
        dst.clear();
    if (hflip)
        for (int i = 0; i < dst.rect.h; ++i)
            reverseRow(dst.bits + qsizetype(i) * dst.stride, dst.rect.w);
}

// Premultiplied blending: each component, alpha included, becomes s + d * (255 - sa) / 255. Source
// alpha 128 over an opaque pixel gives 128 + 127 = 255, so opaque stays opaque.
void sourceOver(const Target& dst, const uchar* srcBits, qsizetype srcStride)
{
    for (int i = 0; i < dst.rect.h; ++i) {
        uchar* d = dst.bits + qsizetype(i) * dst.stride;
        const uchar* s = srcBits + qsizetype(i) * srcStride;
        for (int x = 0; x < dst.rect.w; ++x, d += 4, s += 4) {
            const uint32_t sa = s[3];
            // Full cover needs no arithmetic. A pixel with zero alpha but some colour must still
            // reach the blend: there k is 255, so its colour is added to an unchanged destination,
            // and the cap at 255 stops the byte from wrapping.
            if (sa == 255) {
                std::memcpy(d, s, 4);
            } else if (sa != 0 || s[0] || s[1] || s[2]) {
                const uint32_t k = 255 - sa;
                for (int c = 0; c < 4; ++c)
                    d[c] = uchar(std::min<uint32_t>(255, s[c] + div255(d[c] * k)));
            }
        }
    }
}

// Blends a colour beneath what is already there. The packed value is read in memory order, so its
// bytes must lie as a pixel's do, and its colour must be premultiplied because it is added without
// a further multiply by its own alpha.
void underColor(const Target& dst, uint32_t packed)
{
    uchar c[4];
    std::memcpy(c, &packed, 4);
    if (c[3] == 0)
        return;
    const bool opaqueBlack = c[3] == 255 && c[0] == 0 && c[1] == 0 && c[2] == 0;
    for (int i = 0; i < dst.rect.h; ++i) {
        uchar* d = dst.bits + qsizetype(i) * dst.stride;
        if (opaqueBlack) {
            // black under premultiplied pixels only makes them opaque
            for (int x = 0; x < dst.rect.w; ++x)
                d[4 * x + 3] = 255;
            continue;
        }
        for (int x = 0; x < dst.rect.w; ++x, d += 4) {
            // k is the share of the colour that shows through. Under a pixel of alpha 55 an opaque
            // colour adds 200 and alpha reaches 255; an opaque pixel hides it altogether.
            const uint32_t k = 255 - d[3];
            if (k == 0)
                continue;
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = uchar(std::min<uint32_t>(255, d[ch] + div255(c[ch] * k)));
        }
    }
}

// Scaling colour and alpha by the same factor keeps the pixels premultiplied. Both buffers are
// read from their first row and pixel, so the other one must cover the same w x h area.
void multiplyByAlphaOf(const Target& dst, const uchar* otherBits, qsizetype otherStride, bool inverse)
{
    for (int i = 0; i < dst.rect.h; ++i) {
        uchar* d = dst.bits + qsizetype(i) * dst.stride;
        const uchar* o = otherBits + qsizetype(i) * otherStride;
        for (int x = 0; x < dst.rect.w; ++x, d += 4, o += 4) {
            // A mask alpha of 128 takes a component of 200 to 100. A factor of 255 changes
            // nothing, hence the skip below.
            const uint32_t f = inverse ? 255u - o[3] : o[3];
            if (f == 255)
                continue;
            for (int c = 0; c < 4; ++c)
                d[c] = uchar(div255(d[c] * f));
        }
    }
}

namespace {

// All four premultiplied components times k: no trip through straight colour.
void scalePremultiplied(const Target& t, const IRect& area, float k)
{
    // The factor is fixed point with 8 fraction bits: 0.5 becomes 128. Clamping turns negative
    // factors into 0 and holds f to 16384, so a byte times f fits easily in 32 bits.
    const uint32_t f = uint32_t(std::lround(std::clamp(k, 0.f, 64.f) * 256.f));
    for (int y = area.y; y < area.top(); ++y) {
        uchar* p = t.pixel(area.x, y);
        for (int x = 0; x < area.w * 4; x += 4) {
            // Alpha is worked out first because it is the ceiling for the colours: no component
            // may exceed it in a premultiplied pixel.
            const uint32_t a = std::min<uint32_t>(255, (p[x + 3] * f + 128) >> 8);
            for (int c = 0; c < 3; ++c)
                p[x + c] = uchar(std::min<uint32_t>(a, (p[x + c] * f + 128) >> 8));
            p[x + 3] = uchar(a);
        }
    }
}

// One colour matrix that leaves alpha alone: the per-frame colour controls.
void colorMatrix(const Target& t, const IRect& area, const float (&m)[4][5])
{
    // Matrix offsets are in 0..1 units while the loop works on 0..255 values.
    const float o0 = m[0][4] * 255.f, o1 = m[1][4] * 255.f, o2 = m[2][4] * 255.f;
    for (int y = area.y; y < area.top(); ++y) {
        uchar* p = t.pixel(area.x, y);
        for (int x = 0; x < area.w; ++x, p += 4) {
            const uint32_t a = p[3];
            // A clear pixel has no straight colour to recover, and the division below would be by
            // zero.
            if (a == 0)
                continue;
            float r = p[0], g = p[1], b = p[2];
            if (a != 255) {
                const float un = 255.f / float(a);
                r *= un, g *= un, b *= un;
            }
            float nr = m[0][0] * r + m[0][1] * g + m[0][2] * b + o0;
            float ng = m[1][0] * r + m[1][1] * g + m[1][2] * b + o1;
            float nb = m[2][0] * r + m[2][1] * g + m[2][2] * b + o2;
            // The clamp has to come before the multiply. A result of 300 at alpha 128 becomes 255
            // and then 128; multiplied first it would be about 151, more than its alpha.
            if (a != 255) {
                const float pre = float(a) / 255.f;
                nr = std::clamp(nr, 0.f, 255.f) * pre, ng = std::clamp(ng, 0.f, 255.f) * pre;
                nb = std::clamp(nb, 0.f, 255.f) * pre;
            }
            p[0] = toByte(nr), p[1] = toByte(ng), p[2] = toByte(nb);
        }
    }
}

// Everything but the alpha factor must match the identity. Colour is then untouched, so while
// alpha stays in range the stage amounts to multiplying all four premultiplied components by
// m[3][3].
bool isAlphaScale(const ColorStage& s)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (!(r == 3 && c == 3) && std::fabs(s.m[r][c] - ((r == c) ? 1.f : 0.f)) > 1e-6f)
                return false;
    return true;
}

} // namespace

// Looks at the alpha row alone: output alpha must be input alpha, with no share of colour and no
// offset.
bool keepsAlpha(const ColorStage& s)
{
    return std::fabs(s.m[3][3] - 1.f) < 1e-6f && std::fabs(s.m[3][0]) < 1e-6f && std::fabs(s.m[3][1]) < 1e-6f
        && std::fabs(s.m[3][2]) < 1e-6f && std::fabs(s.m[3][4]) < 1e-6f;
}

namespace {

// General stages over one row of straight float colour (0..1).
void applyStage(const ColorStage& s, float* px, int n, int x0, int y)
{
    switch (s.kind) {
    case ColorStage::Kind::Matrix:
        for (int i = 0; i < n; ++i, px += 4) {
            // The inputs are copied first because the loop overwrites the pixel it reads from.
            const float r = px[0], g = px[1], b = px[2], a = px[3];
            for (int k = 0; k < 4; ++k)
                px[k] = s.m[k][0] * r + s.m[k][1] * g + s.m[k][2] * b + s.m[k][3] * a + s.m[k][4];
        }
        return;
    case ColorStage::Kind::Monochrome: {
        const float c[3] = {s.color.r, s.color.g, s.color.b};
        const float intensity = s.p[0];
        for (int i = 0; i < n; ++i, px += 4) {
            const float l = std::clamp(kLumR * px[0] + kLumG * px[1] + kLumB * px[2], 0.f, 1.f);
            // For c = 0.6, a luminance of 0.25 gives 0.3 and one of 0.75 gives 0.6 + 0.5 * 0.4 =
            // 0.8.
            for (int k = 0; k < 3; ++k) {
                // black at 0, the colour at middle grey, white at 1
                const float tone = l < 0.5f ? 2.f * l * c[k] : c[k] + (2.f * l - 1.f) * (1.f - c[k]);
                px[k] = px[k] + (tone - px[k]) * intensity;
            }
        }
        return;
    }
    case ColorStage::Kind::SpotLight: {
        const float lx = s.p[0], ly = s.p[1], lz = s.p[2];
        const float dx = s.p[3], dy = s.p[4], dz = s.p[5];
        const float brightness = s.p[6], concentration = s.p[7];
        const float py = float(y) + 0.5f;
        for (int i = 0; i < n; ++i, px += 4) {
            // The vector runs from the pixel's centre, on the plane z = 0, to the light. The lower
            // bound on its length avoids a division by zero when the light sits on the pixel.
            const float vx = lx - (float(x0 + i) + 0.5f), vy = ly - py, vz = lz;
            const float inv = 1.f / std::max(std::sqrt(vx * vx + vy * vy + vz * vz), 1e-6f);
            const float ux = vx * inv, uy = vy * inv, uz = vz * inv;
            // The vector points to the light and d away from it, hence the minus. With a unit d
            // this is the cosine of the angle off the beam's axis: 1 on the axis, 0 at a right
            // angle or behind.
            const float spot = std::max(0.f, -(ux * dx + uy * dy + uz * dz));
            // flat surface facing the viewer: Lambert term is the light's z direction
            const float light = brightness * std::pow(spot, concentration) * std::max(0.f, uz);
            px[0] *= s.color.r * light;
            px[1] *= s.color.g * light;
            px[2] *= s.color.b * light;
        }
        return;
    }
    case ColorStage::Kind::LineScreen: {
        const float cx = s.p[0], cy = s.p[1], nx = s.p[2], ny = s.p[3], width = s.p[4];
        // Half the width of the soft step. A sharpness of 0.7 gives 0.15, so thresholds run from
        // 0.15 to 0.85; the floor keeps the division by 2 * edge finite at a sharpness of 1.
        const float edge = std::max(1.f - s.p[5], 0.01f) * 0.5f;
        const float py = float(y) + 0.5f - cy;
        constexpr float twoPi = 6.28318530718f;
        for (int i = 0; i < n; ++i, px += 4) {
            const float v = (float(x0 + i) + 0.5f - cx) * nx + py * ny;
            // the threshold stays an edge away from 0 and 1, so black and white stay flat
            const float wave = 0.5f + 0.5f * std::cos(twoPi * v / width);
            const float threshold = edge + wave * (1.f - 2.f * edge);
            const float l = std::clamp(kLumR * px[0] + kLumG * px[1] + kLumB * px[2], 0.f, 1.f);
            float u = std::clamp((l - (threshold - edge)) / (2.f * edge), 0.f, 1.f);
            u = u * u * (3.f - 2.f * u);
            px[0] = px[1] = px[2] = u;
        }
        return;
    }
    }
}

} // namespace

// A lone matrix stage may take one of two direct loops; any other program goes row by row through
// straight float colour and back.
void runColorProgram(const Target& t, const IRect& area, const std::vector<ColorStage>& stages)
{
    if (stages.empty() || area.isEmpty())
        return;
    if (stages.size() == 1 && stages[0].kind == ColorStage::Kind::Matrix) {
        if (isAlphaScale(stages[0])) {
            scalePremultiplied(t, area, stages[0].m[3][3]);
            return;
        }
        if (keepsAlpha(stages[0])) {
            colorMatrix(t, area, stages[0].m);
            return;
        }
    }
    // One row of straight colour, kept per thread: this runs on every frame.
    thread_local std::vector<float> row;
    // Old contents do no harm: each element used is written before the stages read it.
    row.resize(size_t(area.w) * 4);
    for (int y = area.y; y < area.top(); ++y) {
        uchar* p = t.pixel(area.x, y);
        for (int i = 0; i < area.w; ++i) {
            const float a = p[4 * i + 3] / 255.f;
            // This is 1 / alpha byte: colour 64 at alpha 128 becomes 0.5. Clear pixels enter the
            // stages as black.
            const float un = a > 0 ? 1.f / (255.f * a) : 0.f;
            row[4 * i + 0] = p[4 * i + 0] * un;
            row[4 * i + 1] = p[4 * i + 1] * un;
            row[4 * i + 2] = p[4 * i + 2] * un;
            row[4 * i + 3] = a;
        }
        runStagesOnRow(stages, row.data(), area.w, area.x, y);
        for (int i = 0; i < area.w; ++i) {
            // Matrix stages can leave values outside 0..1, so both alpha and colour are clamped
            // before they are multiplied, which keeps colour within alpha.
            const float a = std::clamp(row[4 * i + 3], 0.f, 1.f);
            const float scale = a * 255.f;
            p[4 * i + 0] = toByte(std::clamp(row[4 * i + 0], 0.f, 1.f) * scale);
            p[4 * i + 1] = toByte(std::clamp(row[4 * i + 1], 0.f, 1.f) * scale);
            p[4 * i + 2] = toByte(std::clamp(row[4 * i + 2], 0.f, 1.f) * scale);
            p[4 * i + 3] = toByte(scale);
        }
    }
}

void runStagesOnRow(const std::vector<ColorStage>& stages, float* row, int n, int x0, int y)
{
    for (const ColorStage& s : stages) {
        applyStage(s, row, n, x0, y);
        // Matrix results stay unclamped so that a following matrix can bring them back: 0.8
        // doubled and then halved is 0.8 again, where a clamp would give 0.5.
        if (s.kind != ColorStage::Kind::Matrix)
            for (int i = 0; i < 4 * n; ++i)
                row[i] = std::clamp(row[i], 0.f, 1.f);
    }
}

// Afterwards the buffer holds straight colour, which the blending loops above do not expect.
void unpremultiply(const Target& t)
{
    for (int i = 0; i < t.rect.h; ++i) {
        uchar* p = t.bits + qsizetype(i) * t.stride;
        for (int x = 0; x < t.rect.w; ++x, p += 4) {
            const uint32_t a = p[3];
            if (a == 255 || a == 0)
                continue;
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. The cap
            // catches components larger than their alpha.
            for (int c = 0; c < 3; ++c)
                p[c] = uchar(std::min<uint32_t>(255, (p[c] * 255u + a / 2) / a));
        }
    }
}

} // namespace pf::image::kernels
