// The colour step of the direct frame road in 16-bit fixed point, written once for any width of
// vector. FrameRoad.cpp includes this file once per instruction set, each time inside a namespace
// of its own that defines `Lanes` (the vector type and its operations) and after the shared
// `FixedCoefficients` and weights, so that each copy is compiled for its own instructions. No
// include guard, on purpose; nothing included here.

// Two rows of 2 * Lanes::kBlocks luma samples and the Lanes::kBlocks chroma samples of their
// 2 x 2 blocks, in place. The RGB of each pixel, in sixteenths of a level, is clamped per channel
// as the float form clamps it; the chroma comes from the block's mean clamped RGB.
class Kernel {
public:
    using T = Lanes::T;

    explicit Kernel(const FixedCoefficients& c)
        : m_count(_mm_cvtsi32_si128(c.shift))
    {
        for (int r = 0; r < 3; ++r) {
            m_yGain[r] = Lanes::set16(c.yGain[r]);
            m_uvGain[r] = Lanes::set32(c.uvGain[r]);
            m_base[r] = Lanes::set32(c.base[r]);
        }
    }

    void run(uint8_t* row0, uint8_t* row1, uint8_t* u, uint8_t* v) const
    {
        const T zero = Lanes::zero(), top = Lanes::set16(255 * 16);
        const T us = Lanes::loadChroma(u), vs = Lanes::loadChroma(v);
        const T uvLo = Lanes::unpacklo16(us, vs), uvHi = Lanes::unpackhi16(us, vs);
        // Each block's chroma part of R, G and B, in sixteenths.
        T block[3];
        for (int r = 0; r < 3; ++r) {
            const T lo = Lanes::sra32(Lanes::add32(Lanes::madd16(uvLo, m_uvGain[r]), m_base[r]), m_count);
            const T hi = Lanes::sra32(Lanes::add32(Lanes::madd16(uvHi, m_uvGain[r]), m_base[r]), m_count);
            block[r] = Lanes::packs32(lo, hi);
        }
        // The clamped RGB of each column summed over both rows, for the chroma.
        T sums[3][2];
        uint8_t* rows[2] = { row0, row1 };
        for (int k = 0; k < 2; ++k) {
            const T bytes = Lanes::loadLuma(rows[k]);
            T luma[2];
            for (int h = 0; h < 2; ++h) {
                const T y = h == 0 ? Lanes::unpacklo8(bytes, zero) : Lanes::unpackhi8(bytes, zero);
                const T yq = Lanes::slli16<7>(y);
                T acc = Lanes::set16(kLumaBase);
                for (int r = 0; r < 3; ++r) {
                    const T part
                        = h == 0 ? Lanes::unpacklo16(block[r], block[r]) : Lanes::unpackhi16(block[r], block[r]);
                    // Saturating: a sum past 16 bits is far outside 0..255 either way.
                    T c = Lanes::adds16(Lanes::mulhi16(yq, m_yGain[r]), part);
                    c = Lanes::min16(Lanes::max16(c, zero), top);
                    acc = Lanes::add16(acc, Lanes::mulhi16(Lanes::slli16<2>(c), Lanes::set16(kLuma[r])));
                    sums[r][h] = k == 0 ? c : Lanes::add16(sums[r][h], c);
                }
                luma[h] = Lanes::srai16<5>(acc);
            }
            Lanes::storeLuma(rows[k], Lanes::packus16(luma[0], luma[1]));
        }
        // A pair's sum times the weight gives the block's four pixels: its mean, in 2^-21.
        T chroma[2];
        for (int p = 0; p < 2; ++p) {
            const int16_t* weights = p == 0 ? kChromaU : kChromaV;
            T half[2];
            for (int h = 0; h < 2; ++h) {
                T acc = Lanes::set32(kChromaBase);
                for (int r = 0; r < 3; ++r)
                    acc = Lanes::add32(acc, Lanes::madd16(sums[r][h], Lanes::set16(weights[r])));
                half[h] = Lanes::srai32<21>(acc);
            }
            chroma[p] = Lanes::packs32(half[0], half[1]);
        }
        Lanes::storeChroma(u, v, Lanes::packus16(chroma[0], chroma[1]));
    }

private:
    T m_yGain[3], m_uvGain[3], m_base[3];
    __m128i m_count;
};

// Blocks `first` onwards of every block row of the picture, in whole groups of Lanes::kBlocks;
// the last few through a padded copy when `finish` (the row may end right after them), else left.
// Returns the first block not done.
inline int matrixBlocks(const FixedCoefficients& c, AVFrame* f, const IRect& pic, int first, bool finish)
{
    constexpr int n = Lanes::kBlocks;
    const Kernel kernel(c);
    const int blocks = pic.w / 2;
    const int whole = first + (blocks - first) / n * n;
    for (int j = 0; j < pic.h / 2; ++j) {
        uint8_t* y0 = f->data[0] + qsizetype(pic.y + 2 * j) * f->linesize[0] + pic.x;
        uint8_t* y1 = y0 + f->linesize[0];
        uint8_t* u = f->data[1] + qsizetype(pic.y / 2 + j) * f->linesize[1] + pic.x / 2;
        uint8_t* v = f->data[2] + qsizetype(pic.y / 2 + j) * f->linesize[2] + pic.x / 2;
        for (int i = first; i < whole; i += n)
            kernel.run(y0 + 2 * i, y1 + 2 * i, u + i, v + i);
        if (finish && whole < blocks) {
            const int i = whole, rest = blocks - whole;
            uint8_t rows[2][2 * n] = {}, cu[n] = {}, cv[n] = {};
            std::memcpy(rows[0], y0 + 2 * i, size_t(2 * rest));
            std::memcpy(rows[1], y1 + 2 * i, size_t(2 * rest));
            std::memcpy(cu, u + i, size_t(rest));
            std::memcpy(cv, v + i, size_t(rest));
            kernel.run(rows[0], rows[1], cu, cv);
            std::memcpy(y0 + 2 * i, rows[0], size_t(2 * rest));
            std::memcpy(y1 + 2 * i, rows[1], size_t(2 * rest));
            std::memcpy(u + i, cu, size_t(rest));
            std::memcpy(v + i, cv, size_t(rest));
        }
    }
    return finish ? blocks : whole;
}
