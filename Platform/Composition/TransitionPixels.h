// The per-frame pixel work of the transitions: mixes, wipes and scaled copies over premultiplied
// RGBA8888 rows read as 32-bit words. Weights run 0..256, 256 being wholly the second picture;
// a weight of 0 or 256 gives that picture's pixel exactly.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace pf::composition::pixels {

using Word = uint32_t;

inline Word* row(QImage& image, int y)
{
    return reinterpret_cast<Word*>(image.scanLine(y));
}

inline const Word* row(const QImage& image, int y)
{
    return reinterpret_cast<const Word*>(image.constScanLine(y));
}

// a and b mixed with weight w on b, each component rounded: two components per multiply.
inline Word mix(Word a, Word b, uint32_t w)
{
    const uint32_t v = 256 - w;
    const Word low = ((((a & 0x00ff00ffu) * v + (b & 0x00ff00ffu) * w + 0x00800080u) >> 8) & 0x00ff00ffu);
    const Word high = ((((a >> 8) & 0x00ff00ffu) * v + ((b >> 8) & 0x00ff00ffu) * w + 0x00800080u) & 0xff00ff00u);
    return low | high;
}

// A weight of 0..1 as 0..256.
uint32_t weight(double fraction);

// out = mix(a, b, w) over n words (out may be a or b).
void mixRow(Word* out, const Word* a, const Word* b, int n, uint32_t w);

// out = mix(a, b, ·) with the weight of b falling by `slope` (> 0) a column from `start` at
// column 0: wholly b while the weight is 1 or more, wholly a from where it reaches 0.
void wipeRow(Word* out, const Word* a, const Word* b, int n, double start, double slope);

// Copies the whole of a picture of the same size.
void copyImage(QImage& out, const QImage& from);

// A picture of a fixed size scaled about its centre and sampled bilinearly; samples past its
// edges repeat the edge pixels. The tables are kept between frames.
class ScaledSampler {
public:
    void setScale(const QSize& size, double scale);
    bool isIdentity() const { return m_identity; }
    // Columns [x0, x1) of row y of the scaled picture into out[x0..x1).
    void sampleRow(const QImage& picture, int y, int x0, int x1, Word* out);

private:
    struct Tap {
        int first = 0, second = 0;
        uint32_t weight = 0; // on second
    };
    static void fill(std::vector<Tap>& taps, int n, double scale);
    std::vector<Tap> m_columns, m_rows;
    std::vector<Word> m_between; // the picture's row mixed down, before it is mixed across
    bool m_identity = true;
};

} // namespace pf::composition::pixels
