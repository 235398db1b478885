#include "Composition/TransitionPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::composition::pixels {

namespace {

// Loops run over blocks of this many bytes so that the compiler does a block at once.
constexpr int kBlockBytes = 32;

} // namespace

uint32_t weight(double fraction)
{
    return uint32_t(std::lround(std::clamp(fraction, 0.0, 1.0) * 256));
}

void mixRow(Word* out, const Word* a, const Word* b, int n, uint32_t w)
{
    if (w == 0) {
        if (out != a)
            std::memmove(out, a, size_t(n) * sizeof(Word));
        return;
    }
    if (w >= 256) {
        if (out != b)
            std::memmove(out, b, size_t(n) * sizeof(Word));
        return;
    }
    // Component by component in 16 bits (255 * 256 + 128 still fits), which vector units
    // multiply several at a time.
    const uint16_t on = uint16_t(w), off = uint16_t(256 - w);
    auto* o = reinterpret_cast<uchar*>(out);
    const auto* x = reinterpret_cast<const uchar*>(a);
    const auto* y = reinterpret_cast<const uchar*>(b);
    const int bytes = n * int(sizeof(Word));
    int i = 0;
    for (; i + kBlockBytes <= bytes; i += kBlockBytes) {
        // Local copies: out may be a or b.
        uchar first[kBlockBytes], second[kBlockBytes], mixed[kBlockBytes];
        std::memcpy(first, x + i, kBlockBytes);
        std::memcpy(second, y + i, kBlockBytes);
        for (int l = 0; l < kBlockBytes; ++l)
            mixed[l] = uchar(uint16_t(first[l] * off + second[l] * on + 128) >> 8);
        std::memcpy(o + i, mixed, kBlockBytes);
    }
    for (; i < bytes; ++i)
        o[i] = uchar(uint16_t(x[i] * off + y[i] * on + 128) >> 8);
}

void wipeRow(Word* out, const Word* a, const Word* b, int n, double start, double slope)
{
    // The weight start - slope * x is 1 or more up to column (start - 1) / slope and 0 or less
    // from column start / slope on.
    const double last = std::clamp(std::floor((start - 1) / slope), -1.0, double(n - 1));
    const int whole = int(last) + 1;
    const int none = int(std::clamp(std::ceil(start / slope), double(whole), double(n)));
    if (whole > 0)
        std::memcpy(out, b, size_t(whole) * sizeof(Word));
    for (int x = whole; x < none; ++x)
        out[x] = mix(a[x], b[x], weight(start - slope * x));
    if (none < n)
        std::memcpy(out + none, a + none, size_t(n - none) * sizeof(Word));
}

void copyImage(QImage& out, const QImage& from)
{
    const size_t bytes = size_t(out.width()) * sizeof(Word);
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), from.constScanLine(y), bytes);
}

void ScaledSampler::fill(std::vector<Tap>& taps, int n, double scale)
{
    taps.resize(size_t(n));
    const double centre = n * 0.5;
    for (int i = 0; i < n; ++i) {
        // The centre of output pixel i, back in the picture, in pixel-index space.
        const double at = std::clamp(centre + (i + 0.5 - centre) / scale - 0.5, 0.0, double(n - 1));
        const int first = int(at);
        taps[size_t(i)] = { first, std::min(first + 1, n - 1), weight(at - first) };
    }
}

void ScaledSampler::setScale(const QSize& size, double scale)
{
    m_identity = scale == 1.0;
    fill(m_columns, size.width(), scale);
    fill(m_rows, size.height(), scale);
    m_between.resize(size_t(size.width()));
}

void ScaledSampler::sampleRow(const QImage& picture, int y, int x0, int x1, Word* out)
{
    if (x1 <= x0)
        return;
    // Down first, over only the columns read (whole rows of the picture mixed at once), then
    // across.
    const Tap& down = m_rows[size_t(y)];
    const int first = m_columns[size_t(x0)].first, last = m_columns[size_t(x1 - 1)].second;
    Word* between = m_between.data();
    mixRow(between + first, row(picture, down.first) + first, row(picture, down.second) + first, last - first + 1,
        down.weight);
    for (int x = x0; x < x1; ++x) {
        const Tap& across = m_columns[size_t(x)];
        out[x] = mix(between[across.first], between[across.second], across.weight);
    }
}

} // namespace pf::composition::pixels
