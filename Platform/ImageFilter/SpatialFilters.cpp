// Filters that look at neighbouring pixels: blur, luminance sharpening, gloom, bloom and the
// hexagonal pixellation.
#include "ImageFilter/ImageNodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pf::image {

namespace {

// Kernel reaches up to which blurs use the exact kernel rather than box passes.
constexpr int kExactReach = 12;

int blurReach(float sigma)
{
    return int(std::ceil(3.f * sigma)) + 1;
}

// One separable pass over `count` lines of `n` samples (`step` apart, lines `lineStep` apart,
// `ch` interleaved channels). Reads past the ends repeat the end samples.
void gaussianLine(float* data, int n, int count, qsizetype step, qsizetype lineStep, int ch, const std::vector<float>& k,
                  std::vector<float>& tmp)
{
    const int r = int(k.size()) / 2;
    tmp.resize(size_t(n) * size_t(ch));
    for (int line = 0; line < count; ++line) {
        float* base = data + qsizetype(line) * lineStep;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < ch; ++c) {
                float sum = 0;
                for (int j = -r; j <= r; ++j) {
                    const int idx = std::clamp(i + j, 0, n - 1);
                    sum += k[size_t(j + r)] * base[qsizetype(idx) * step + c];
                }
                tmp[size_t(i) * size_t(ch) + size_t(c)] = sum;
            }
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
                base[qsizetype(i) * step + c] = tmp[size_t(i) * size_t(ch) + size_t(c)];
    }
}

void boxLine(float* data, int n, int count, qsizetype step, qsizetype lineStep, int ch, int r, std::vector<float>& tmp)
{
    tmp.resize(size_t(n) * size_t(ch));
    const float norm = 1.f / float(2 * r + 1);
    for (int line = 0; line < count; ++line) {
        float* base = data + qsizetype(line) * lineStep;
        auto at = [&](int i, int c) { return base[qsizetype(std::clamp(i, 0, n - 1)) * step + c]; };
        for (int c = 0; c < ch; ++c) {
            float sum = 0;
            for (int j = -r; j <= r; ++j)
                sum += at(j, c);
            for (int i = 0; i < n; ++i) {
                tmp[size_t(i) * size_t(ch) + size_t(c)] = sum * norm;
                sum += at(i + r + 1, c) - at(i - r, c);
            }
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
                base[qsizetype(i) * step + c] = tmp[size_t(i) * size_t(ch) + size_t(c)];
    }
}

// Gaussian blur of a w x h plane of `ch` interleaved floats: exact kernel for small radii,
// three box passes (within a few percent of the Gaussian) for large ones.
void blurPlane(float* data, int w, int h, int ch, float sigma, std::vector<float>& tmp)
{
    const int r = int(std::ceil(3.f * sigma));
    if (r <= kExactReach) {
        std::vector<float> k(size_t(2 * r + 1));
        float total = 0;
        for (int j = -r; j <= r; ++j)
            total += k[size_t(j + r)] = std::exp(-float(j * j) / (2.f * sigma * sigma));
        for (float& v : k)
            v /= total;
        gaussianLine(data, w, h, ch, qsizetype(w) * ch, ch, k, tmp);
        gaussianLine(data, h, w, qsizetype(w) * ch, ch, ch, k, tmp);
        return;
    }
    constexpr int n = 3;
    const float ideal = std::sqrt(12.f * sigma * sigma / n + 1.f);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const int m = int(std::lround((12.f * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.f * wl - 4.f)));
    for (int pass = 0; pass < n; ++pass) {
        const int size = pass < m ? wl : wu;
        const int br = (size - 1) / 2;
        boxLine(data, w, h, ch, qsizetype(w) * ch, ch, br, tmp);
        boxLine(data, h, w, qsizetype(w) * ch, ch, ch, br, tmp);
    }
}

// Float planes kept per thread: frames of one size come again and again. A filter takes them
// only once its child has rendered, so a filter nested below it on the same thread is done with them.
struct Planes {
    std::vector<float> original, blurred, lum, tmp;
    // Luminance sharpening row by row: one padded row, the ring of blurred rows, the sums.
    std::vector<float> padded, ring, sums;
};

Planes& planes()
{
    thread_local Planes p;
    return p;
}

// The child's pixels over `region` as floats (0..255, premultiplied) into `out`; outside the
// child's extent either clear or, with `clampToEdge`, the nearest edge pixel repeated.
void loadRegion(const Node& child, const IRect& region, bool clampToEdge, std::vector<float>& out)
{
    const IRect inside = pixelRect(child.extent(), region);
    std::unique_ptr<Scratch> holder;
    const Target src = inside.isEmpty() ? Target{} : child.pixelsOf(inside, holder);
    out.assign(size_t(region.w) * size_t(region.h) * 4, 0.f);
    if (inside.isEmpty())
        return;
    for (int j = 0; j < region.h; ++j) {
        const int y = region.top() - 1 - j;
        if (!clampToEdge && (y < inside.y || y >= inside.top()))
            continue;
        const int sy = std::clamp(y, inside.y, inside.top() - 1);
        const uchar* line = src.row(sy);
        float* dst = out.data() + size_t(j) * size_t(region.w) * 4;
        for (int i = 0; i < region.w; ++i) {
            const int x = region.x + i;
            if (!clampToEdge && (x < inside.x || x >= inside.right()))
                continue;
            const int sx = std::clamp(x, inside.x, inside.right() - 1) - inside.x;
            for (int c = 0; c < 4; ++c)
                dst[4 * i + c] = line[4 * sx + c];
        }
    }
}

// Loops run over blocks of this many floats, so that the compiler does each block at once;
// rows are padded to whole blocks.
constexpr int kBlock = 8;

int wholeBlocks(int n)
{
    return (n + kBlock - 1) / kBlock * kBlock;
}

// Pixels are read and written a 32-bit word at a time; component c is this far up the word.
constexpr int byteShift(int c)
{
    return std::endian::native == std::endian::little ? 8 * c : 24 - 8 * c;
}

float component(uint32_t word, int c)
{
    return float(int((word >> byteShift(c)) & 0xffu));
}

float luminanceOf(uint32_t word)
{
    return kLumR * component(word, 0) + kLumG * component(word, 1) + kLumB * component(word, 2);
}

// The luminance of n pixels.
void luminanceRow(const uchar* pixels, float* lum, int n)
{
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        uint32_t words[kBlock];
        std::memcpy(words, pixels + 4 * i, sizeof words);
        for (int l = 0; l < kBlock; ++l)
            lum[i + l] = luminanceOf(words[l]);
    }
    for (; i < n; ++i) {
        uint32_t word;
        std::memcpy(&word, pixels + 4 * i, 4);
        lum[i] = luminanceOf(word);
    }
}

// Sharpened pixels: the luminance's distance from its blur, scaled, added to each colour
// component and kept within 0..alpha (so the value is a byte already: it is only rounded).
template <int N> void sharpenWords(uint32_t* words, const float* blurred, float sharpness)
{
    float delta[N], alpha[N];
    uint32_t out[N];
    for (int l = 0; l < N; ++l) {
        delta[l] = sharpness * (luminanceOf(words[l]) - blurred[l]);
        alpha[l] = component(words[l], 3);
        out[l] = words[l] & (0xffu << byteShift(3));
    }
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l < N; ++l)
            out[l] |= uint32_t(int(std::min(std::max(component(words[l], c) + delta[l], 0.f), alpha[l]) + 0.5f))
                << byteShift(c);
    std::memcpy(words, out, sizeof out);
}

void sharpenRow(const uchar* pixels, uchar* out, const float* blurred, int n, float sharpness)
{
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        uint32_t words[kBlock];
        std::memcpy(words, pixels + 4 * i, sizeof words);
        sharpenWords<kBlock>(words, blurred + i, sharpness);
        std::memcpy(out + 4 * i, words, sizeof words);
    }
    for (; i < n; ++i) {
        uint32_t word;
        std::memcpy(&word, pixels + 4 * i, 4);
        sharpenWords<1>(&word, blurred + i, sharpness);
        std::memcpy(out + 4 * i, &word, 4);
    }
}

// Luminance sharpening with the exact kernel, done row by row: each source row's luminance is
// blurred across once (from a row padded with its end pixels, so no tap is clamped) into a
// ring of 2r + 1 rows, and each output row sums rows of the ring over contiguous memory; rows
// past the child's edges repeat its edge rows. The same sums as the plane path, summed in
// another order. False, touching nothing, when the kernel is a box approximation or the area
// reaches past the child.
bool sharpenRows(const Node& child, const IRect& area, const Target& target, float sharpness, float sigma)
{
    const int r = int(std::ceil(3.f * sigma));
    if (r > kExactReach || r < 1)
        return false;
    const IRect inside = pixelRect(child.extent(), area.adjusted(blurReach(sigma)));
    if (!inside.contains(area))
        return false;

    // The kernel's half from the middle out, weighed as the plane path weighs it.
    float k[kExactReach + 1];
    float total = 0;
    for (int j = -r; j <= r; ++j)
        total += std::exp(-float(j * j) / (2.f * sigma * sigma));
    for (int j = 0; j <= r; ++j)
        k[j] = std::exp(-float(j * j) / (2.f * sigma * sigma)) / total;

    std::unique_ptr<Scratch> holder;
    const Target src = child.pixelsOf(inside, holder);
    const int w = area.w, span = wholeBlocks(w), ringRows = 2 * r + 1;
    Planes& buffers = planes();
    std::vector<float>& padded = buffers.padded;
    std::vector<float>& ring = buffers.ring;
    std::vector<float>& sums = buffers.sums;
    padded.assign(size_t(span + 2 * r), 0.f);
    ring.resize(size_t(span) * size_t(ringRows));
    sums.resize(size_t(span));

    // Columns of the padded row: area.x - r onwards; those outside the child repeat its edges.
    const int x0 = std::max(inside.x, area.x - r), x1 = std::min(inside.right(), area.right() + r);
    const int lead = x0 - (area.x - r), used = x1 - x0;
    const int rowLo = std::max(inside.y, area.y - r), rowHi = std::min(inside.top() - 1, area.top() - 1 + r);
    auto ringRow = [&](int sy) { return ring.data() + size_t((sy - rowLo) % ringRows) * size_t(span); };
    auto blurAcross = [&](int sy) {
        float* p = padded.data();
        luminanceRow(src.pixel(x0, sy), p + lead, used);
        std::fill(p, p + lead, p[lead]);
        std::fill(p + lead + used, p + w + 2 * r, p[lead + used - 1]);
        float* out = ringRow(sy);
        for (int i = 0; i < span; i += kBlock) {
            const float* c = p + i + r;
            float s[kBlock];
            for (int l = 0; l < kBlock; ++l)
                s[l] = k[0] * c[l];
            for (int j = 1; j <= r; ++j)
                for (int l = 0; l < kBlock; ++l)
                    s[l] += k[j] * (c[l - j] + c[l + j]);
            for (int l = 0; l < kBlock; ++l)
                out[i + l] = s[l];
        }
    };

    int nextRow = rowLo;
    const float* rows[2 * kExactReach + 1];
    for (int y = area.y; y < area.top(); ++y) {
        for (; nextRow <= std::min(rowHi, y + r); ++nextRow)
            blurAcross(nextRow);
        for (int j = -r; j <= r; ++j)
            rows[j + r] = ringRow(std::clamp(y + j, inside.y, inside.top() - 1));
        float* sum = sums.data();
        for (int i = 0; i < span; i += kBlock) {
            float s[kBlock];
            for (int l = 0; l < kBlock; ++l)
                s[l] = k[0] * rows[r][i + l];
            for (int j = 1; j <= r; ++j) {
                const float* above = rows[r - j] + i;
                const float* below = rows[r + j] + i;
                for (int l = 0; l < kBlock; ++l)
                    s[l] += k[j] * (above[l] + below[l]);
            }
            for (int l = 0; l < kBlock; ++l)
                sum[i + l] = s[l];
        }
        sharpenRow(src.pixel(area.x, y), target.pixel(area.x, y), sum, w, sharpness);
    }
    return true;
}

QRectF spatialExtent(SpatialNode::Kind kind, const QRectF& child, float a)
{
    if (kind == SpatialNode::Kind::GaussianBlur && !isInfinite(child)) {
        const float m = float(blurReach(a));
        return child.adjusted(-m, -m, m, m);
    }
    return child;
}

} // namespace

SpatialNode::SpatialNode(Kind kind, std::shared_ptr<const Node> child, float a, float b, QPointF center)
    : UnaryNode(spatialExtent(kind, child->extent(), a), child), m_kind(kind), m_a(a), m_b(b), m_center(center)
{
}

void SpatialNode::render(const Target& target) const
{
    const IRect area = pixelRect(extent(), target.rect);
    target.clearOutside(area);
    if (area.isEmpty())
        return;

    switch (m_kind) {
    case Kind::GaussianBlur:
    case Kind::Gloom:
    case Kind::Bloom: {
        const float sigma = m_a;
        const int reach = blurReach(sigma);
        const IRect region = area.adjusted(reach);
        // A plain blur fades into the clear surroundings; gloom and bloom blur the picture
        // as if it went on past its edges.
        Planes& buffers = planes();
        std::vector<float>& original = buffers.original;
        loadRegion(*m_child, region, m_kind != Kind::GaussianBlur, original);
        // A plain blur needs no unblurred copy: it blurs in place.
        std::vector<float>& blurred = m_kind == Kind::GaussianBlur ? original : buffers.blurred;
        if (&blurred != &original)
            blurred.assign(original.begin(), original.end());
        blurPlane(blurred.data(), region.w, region.h, 4, sigma, buffers.tmp);
        const float intensity = std::clamp(m_b, 0.f, 1.f);
        for (int y = area.y; y < area.top(); ++y) {
            uchar* out = target.pixel(area.x, y);
            const size_t base = (size_t(region.top() - 1 - y) * size_t(region.w) + size_t(area.x - region.x)) * 4;
            const float* b = blurred.data() + base;
            const float* o = original.data() + base;
            for (int i = 0; i < area.w * 4; i += 4) {
                if (m_kind == Kind::GaussianBlur) {
                    for (int c = 0; c < 4; ++c)
                        out[i + c] = toByte(b[i + c]);
                    continue;
                }
                const float alpha = o[i + 3];
                for (int c = 0; c < 3; ++c) {
                    const float s = o[i + c] / 255.f, bl = b[i + c] / 255.f;
                    const float mixed = m_kind == Kind::Bloom ? s + bl - s * bl : s * bl;
                    out[i + c] = toByte(std::min(alpha, (s + (mixed - s) * intensity) * 255.f));
                }
                out[i + 3] = toByte(alpha);
            }
        }
        return;
    }
    case Kind::SharpenLuminance: {
        const float sharpness = m_a, sigma = m_b;
        if (sharpenRows(*m_child, area, target, sharpness, sigma))
            return;
        const int reach = blurReach(sigma);
        const IRect region = area.adjusted(reach);
        Planes& buffers = planes();
        std::vector<float>& original = buffers.original;
        loadRegion(*m_child, region, true, original);
        std::vector<float>& lum = buffers.lum;
        lum.resize(size_t(region.w) * size_t(region.h));
        for (size_t i = 0; i < lum.size(); ++i)
            lum[i] = kLumR * original[4 * i] + kLumG * original[4 * i + 1] + kLumB * original[4 * i + 2];
        std::vector<float>& blurred = buffers.blurred;
        blurred.assign(lum.begin(), lum.end());
        blurPlane(blurred.data(), region.w, region.h, 1, sigma, buffers.tmp);
        for (int y = area.y; y < area.top(); ++y) {
            uchar* out = target.pixel(area.x, y);
            const size_t base = size_t(region.top() - 1 - y) * size_t(region.w) + size_t(area.x - region.x);
            for (int i = 0; i < area.w; ++i) {
                const size_t k = base + size_t(i);
                const float delta = sharpness * (lum[k] - blurred[k]);
                const float alpha = original[4 * k + 3];
                for (int c = 0; c < 3; ++c)
                    out[4 * i + c] = toByte(std::clamp(original[4 * k + c] + delta, 0.f, alpha));
                out[4 * i + 3] = toByte(alpha);
            }
        }
        return;
    }
    case Kind::HexagonalPixellate: {
        // Flat-topped hexagons whose centres lie `scale` apart.
        const double scale = m_a;
        const double size = scale / std::sqrt(3.0);
        const int reach = int(std::ceil(scale)) + 1;
        const IRect region = pixelRect(m_child->extent(), area.adjusted(reach));
        if (region.isEmpty()) {
            target.clear();
            return;
        }
        std::unique_ptr<Scratch> holder;
        const Target src = m_child->pixelsOf(region, holder);
        const double cx = m_center.x(), cy = m_center.y();
        for (int y = area.y; y < area.top(); ++y) {
            uchar* out = target.pixel(area.x, y);
            const double py = y + 0.5 - cy;
            for (int i = 0; i < area.w; ++i) {
                const double px = area.x + i + 0.5 - cx;
                // axial coordinates, then cube rounding to the nearest hexagon
                const double q = (2.0 / 3.0 * px) / size;
                const double r = (-1.0 / 3.0 * px + std::sqrt(3.0) / 3.0 * py) / size;
                double rx = std::round(q), rz = std::round(r), ry = std::round(-q - r);
                const double dx = std::fabs(rx - q), dz = std::fabs(rz - r), dy = std::fabs(ry + q + r);
                if (dx > dy && dx > dz)
                    rx = -ry - rz;
                else if (dz > dy)
                    rz = -rx - ry;
                const double hx = size * 1.5 * rx + cx;
                const double hy = size * std::sqrt(3.0) * (rz + rx / 2.0) + cy;
                const int sx = std::clamp(int(std::floor(hx)), region.x, region.right() - 1);
                const int sy = std::clamp(int(std::floor(hy)), region.y, region.top() - 1);
                std::memcpy(out + 4 * i, src.pixel(sx, sy), 4);
            }
        }
        return;
    }
    }
}

} // namespace pf::image
