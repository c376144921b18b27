#pragma once

#include <QRgb>

#include <cstdint>
#include <immintrin.h>

namespace fill {

// Eight pixels at a time. Only code built for AVX2 may include this (see FillAvx2.cpp).
struct Avx2Lanes {
    static constexpr int Width = 8;
    Avx2Lanes(QRgb old, QRgb fill)
        : want_(_mm256_set1_epi32(int(old))), paint_(_mm256_set1_epi32(int(fill))),
          lanes_(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          bits_(_mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128))
    {
    }
    unsigned Old(const QRgb* p) const { return Mask(Same(Load(p))); }
    void Paint(QRgb* p) const { Store(p, paint_); }
    void PaintFirst(QRgb* p, int n) const { Blend(p, Load(p), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes_)); }
    void PaintLast(QRgb* p, int n) const
    {
        Blend(p, Load(p), _mm256_cmpgt_epi32(lanes_, _mm256_set1_epi32(Width - 1 - n)));
    }
    void PaintWhere(QRgb* p, unsigned lanes) const
    {
        const __m256i picked = _mm256_and_si256(_mm256_set1_epi32(int(lanes)), bits_);
        Blend(p, Load(p), _mm256_cmpeq_epi32(picked, bits_));
    }
    unsigned PaintOld(QRgb* p, int n) const
    {
        const __m256i px = Load(p);
        const __m256i where = _mm256_and_si256(Same(px), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes_));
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
        for (int i = 0; i < 64; i += Width)
            same |= std::uint64_t(Old(p + i)) << i;
        return same;
    }
    void PaintBits(QRgb* p, std::uint64_t bits) const
    {
#pragma GCC unroll 2
        for (int half = 0; half < 64; half += 32) {
            const __m256i word = _mm256_set1_epi32(int(std::uint32_t(bits >> half)));
#pragma GCC unroll 8
            for (int i = 0; i < 32; i += Width) {
                const __m256i picked = _mm256_and_si256(_mm256_srli_epi32(word, i), bits_);
                Blend(p + half + i, Load(p + half + i), _mm256_cmpeq_epi32(picked, bits_));
            }
        }
    }

private:
    static __m256i Load(const QRgb* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(QRgb* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    __m256i Same(__m256i px) const { return _mm256_cmpeq_epi32(px, want_); }
    static unsigned Mask(__m256i v) { return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(v))); }
    void Blend(QRgb* p, __m256i px, __m256i where) const { Store(p, _mm256_blendv_epi8(px, paint_, where)); }
    __m256i want_, paint_, lanes_, bits_;
};

} // namespace fill
