/*
 * Compares and paints four pixels at once with SSE2. Comparisons give lanes of all ones or all
 * zeros, which are squeezed to one bit a pixel for the caller; painting turns counts or bits back
 * into such lanes for Blend(). Loads and stores span four whole pixels, so all four must be
 * accessible even when fewer are to be painted.
 */
#pragma once

#include <QRgb>

#include <cstdint>
#include <emmintrin.h>

namespace fill {

// Four pixels at a time, on any x86-64.
struct Sse2Lanes {
    static constexpr int Width = 4;
    Sse2Lanes(QRgb old, QRgb fill)
        : want_(_mm_set1_epi32(int(old))), paint_(_mm_set1_epi32(int(fill))),
          lanes_(_mm_setr_epi32(0, 1, 2, 3)), bits_(_mm_setr_epi32(1, 2, 4, 8))
    {
    }
    unsigned Old(const QRgb* p) const { return Mask(Same(Load(p))); }
    void Paint(QRgb* p) const { Store(p, paint_); }
    void PaintFirst(QRgb* p, int n) const { Blend(p, Load(p), _mm_cmpgt_epi32(_mm_set1_epi32(n), lanes_)); }
    void PaintLast(QRgb* p, int n) const
    {
        // With n = 1 the lane number must exceed 2, so just the last pixel is painted.
        Blend(p, Load(p), _mm_cmpgt_epi32(lanes_, _mm_set1_epi32(Width - 1 - n)));
    }
    void PaintWhere(QRgb* p, unsigned lanes) const
    {
        // A lane is picked when its own bit survives the mask: lanes = 5 paints pixels 0 and 2.
        Blend(p, Load(p), _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(lanes)), bits_), bits_));
    }
    unsigned PaintOld(QRgb* p, int n) const
    {
        const __m128i px = Load(p);
        const __m128i where = _mm_and_si128(Same(px), _mm_cmpgt_epi32(_mm_set1_epi32(n), lanes_));
        const unsigned same = Mask(where);
        if (same != 0)
            Blend(p, px, where);
        return same;
    }
    // Old() and PaintWhere() of 64 pixels, a bit each.
    std::uint64_t OldBits(const QRgb* p) const
    {
        std::uint64_t same = 0;
#pragma GCC unroll 16
        // Widened before the shift, since i goes past 31.
        for (int i = 0; i < 64; i += Width)
            same |= std::uint64_t(Old(p + i)) << i;
        return same;
    }
    void PaintBits(QRgb* p, std::uint64_t bits) const
    {
#pragma GCC unroll 2
        for (int half = 0; half < 64; half += 32) {
            const __m128i word = _mm_set1_epi32(int(std::uint32_t(bits >> half)));
#pragma GCC unroll 8
            for (int i = 0; i < 32; i += Width) {
                // Brings bits i to i + 3 down to the four lanes: bit 41 is bit 9 of the upper
                // half, and at i = 8 lands in lane 1, pixel 32 + 8 + 1.
                const __m128i picked = _mm_and_si128(_mm_srli_epi32(word, i), bits_);
                Blend(p + half + i, Load(p + half + i), _mm_cmpeq_epi32(picked, bits_));
            }
        }
    }

private:
    static __m128i Load(const QRgb* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(QRgb* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    __m128i Same(__m128i px) const { return _mm_cmpeq_epi32(px, want_); }
    static unsigned Mask(__m128i v) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(v))); }
    // The pixels of the block picked by where painted, the others written back as they were.
    void Blend(QRgb* p, __m128i px, __m128i where) const
    {
        Store(p, _mm_or_si128(_mm_and_si128(where, paint_), _mm_andnot_si128(where, px)));
    }
    __m128i want_, paint_, lanes_, bits_;
};

} // namespace fill
