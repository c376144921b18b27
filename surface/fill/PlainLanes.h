#pragma once

#include <QRgb>

#include <algorithm>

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
    QRgb old_, fill_;
};

} // namespace fill
