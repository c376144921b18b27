#pragma once

#include <QRgb>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace fill {

// The lanes a row is looked at in: W pixels compared with `old` at once, their answer one bit
// each, the first pixel lowest. This is plain code for any processor; SSE2 and AVX2 have theirs.
struct PlainLanes {
    static constexpr int Width = 4;
    PlainLanes(QRgb old, QRgb fill) : old_(old), fill_(fill) {}
    unsigned Old(const QRgb* p) const
    {
        unsigned same = 0;
        for (int i = 0; i < Width; ++i)
            same |= unsigned(p[i] == old_) << i;
        return same;
    }
    void Paint(QRgb* p) const { std::fill_n(p, Width, fill_); }
    void PaintFirst(QRgb* p, int n) const { std::fill_n(p, n, fill_); }
    void PaintLast(QRgb* p, int n) const { std::fill_n(p + Width - n, n, fill_); }
    void PaintWhere(QRgb* p, unsigned lanes) const
    {
        for (int i = 0; i < Width; ++i)
            if (lanes >> i & 1)
                p[i] = fill_;
    }
    unsigned PaintOld(QRgb* p, int n) const
    {
        const unsigned same = Old(p) & ((2u << (n - 1)) - 1);
        PaintWhere(p, same);
        return same;
    }
    // Old() and PaintWhere() of 64 pixels, a bit each.
    std::uint64_t OldBits(const QRgb* p) const
    {
        std::uint64_t same = 0;
        for (int i = 0; i < 64; ++i)
            same |= std::uint64_t(p[i] == old_) << i;
        return same;
    }
    void PaintBits(QRgb* p, std::uint64_t bits) const
    {
        for (; bits != 0; bits &= bits - 1)
            p[std::countr_zero(bits)] = fill_;
    }
    QRgb old_, fill_;
};

} // namespace fill
