#pragma once

#include "surface/fill/SegmentFill.h"

#include <bit>

namespace fill {

// Paints the `old` pixels from x rightwards; returns the last one painted, x - 1 for none.
template <class Lanes, bool Record>
int SegmentFill<Lanes, Record>::PaintRight(QRgb* line, int x) const
{
    const int end = int(box_.right);
    const QRgb old = old_;
    const QRgb fill = fill_;
    // Most runs of a busy picture end within a pixel or two.
    for (int i = 0; i < 2; ++i, ++x) {
        if (x > end || line[x] != old)
            return x - 1;
        line[x] = fill;
    }
    for (; x + W - 1 <= end; x += W) {
        const unsigned same = lanes_.Old(line + x);
        if (same != Full) {
            const int n = std::countr_one(same);
            if (n > 0)
                lanes_.PaintFirst(line + x, n);
            return x + n - 1;
        }
        lanes_.Paint(line + x);
    }
    for (; x <= end && line[x] == old; ++x)
        line[x] = fill;
    return x - 1;
}

// Paints the `old` pixels from x leftwards; returns the last one painted, x + 1 for none.
template <class Lanes, bool Record>
int SegmentFill<Lanes, Record>::PaintLeft(QRgb* line, int x) const
{
    const int left = int(box_.left);
    const QRgb old = old_;
    const QRgb fill = fill_;
    for (int i = 0; i < 2; ++i, --x) {
        if (x < left || line[x] != old)
            return x + 1;
        line[x] = fill;
    }
    for (; x - W + 1 >= left; x -= W) {
        const unsigned same = lanes_.Old(line + x - W + 1);
        if (same != Full) {
            const int n = std::countl_one(same << (32 - W));
            if (n > 0)
                lanes_.PaintLast(line + x - W + 1, n);
            return x - n + 1;
        }
        lanes_.Paint(line + x - W + 1);
    }
    for (; x >= left && line[x] == old; --x)
        line[x] = fill;
    return x + 1;
}

// The first `old` pixel in [x, end], or end + 1 when there is none (x when x is past end).
template <class Lanes, bool Record>
int SegmentFill<Lanes, Record>::NextOld(const QRgb* line, int x, int end) const
{
    for (; x + W - 1 <= end; x += W)
        if (const unsigned same = lanes_.Old(line + x))
            return x + std::countr_zero(same);
    // The few pixels left, at one look when the image's row reaches far enough.
    if (x <= end && x + W <= width_) {
        const unsigned same = lanes_.Old(line + x) & ((2u << (end - x)) - 1);
        return same ? x + std::countr_zero(same) : end + 1;
    }
    while (x <= end && line[x] != old_)
        ++x;
    return x;
}

// Writes a narrow segment at top only when the row it looks at has `old` pixels under it, and
// then trimmed to them: a segment that would find nothing never waits on a stack. Returns the
// new top.
template <class Lanes, bool Record>
Segment* SegmentFill<Lanes, Record>::PushAhead(Segment* top, const QRgb* ahead, Segment s) const
{
    if (s.xr - s.xl >= W || s.xl + W > width_) {
        *top = s;
        return top + 1;
    }
    const unsigned same = lanes_.Old(ahead + s.xl) & ((2u << (s.xr - s.xl)) - 1);
    const int l = s.xl;
    // The bits beyond the lanes only keep the counts from testing for none, a branch that
    // would go either way here.
    s.xl = l + std::countr_zero(same | 0x80000000u);
    s.xr = l + 31 - std::countl_zero(same | 1u);
    *top = s;
    return top + (same != 0);
}

} // namespace fill
