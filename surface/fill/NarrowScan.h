#pragma once

#include "surface/fill/Runs.h"

#include <bit>

namespace fill {

// A narrow segment away from the box's sides: the 32 pixels of row y around it are taken as the
// bits of a word, and the runs that touch it are found with a few sums and shifts instead of a
// branch for each pixel. False, with nothing done, when a run reaches past those 32 pixels.
template <class Lanes, bool Record>
bool SegmentFill<Lanes, Record>::ScanWindow(const Segment& s, int y, Found& found)
{
    constexpr int Margin = 12;
    const int base = s.xl - Margin;
    if (base < box_.left || base + 31 > box_.right)
        return false;
    QRgb* const line = Row(y) + base;
    unsigned old = 0;
    for (int i = 0; i < 32; i += W)
        old |= lanes_.Old(line + i) << i;
    const unsigned under = (2u << (s.xr - base)) - (1u << Margin); // the segment's own bits
    const unsigned seeds = old & under;
    if (seeds == 0) {
        found.covered = {s.xl, s.xr};
        return true;
    }
    // Adding each run's first bit under the segment carries through to the run's end; the first
    // run may also reach left of the segment.
    unsigned paint = ((old + (seeds & ~(seeds << 1))) ^ old) & old;
    if (old >> Margin & 1) {
        const unsigned gaps = ~old & ((1u << Margin) - 1);
        if (gaps == 0)
            return false;
        paint |= ((1u << Margin) - 1) & ~((2u << (31 - std::countl_zero(gaps))) - 1);
    }
    if ((paint & 0x80000001u) != 0)
        return false;
    for (int i = 0; i < 32; i += W)
        lanes_.PaintWhere(line + i, (paint >> i) & Full);

    const int next = y + s.dy;
    const bool onward = InBox(next);
    Stack& stack = StackFor(onward ? next : y);
    Segment* top = stack.Reserve(16);
    unsigned starts = paint & ~(paint << 1);
    unsigned ends = paint & ~(paint >> 1);
    const int first = base + std::countr_zero(starts | 0x80000000u); // never bit 31
    const int last = base + 31 - std::countl_zero(ends | 1u);         // never bit 0
    const Covered covered{first <= s.xl ? first - 1 : s.xl, last >= s.xr ? last + 1 : s.xr};
    for (; starts != 0; starts &= starts - 1, ends &= ends - 1) {
        const int l = base + std::countr_zero(starts | 0x80000000u);
        const int r = base + std::countr_zero(ends | 0x80000000u);
        if constexpr (Record)
            mask_->SetRun(y, l, r);
        if (onward)
            top = PushAhead(top, Row(next), {y, l, r, s.dy, covered.l, covered.r});
        ++found.runs;
    }
    stack.Pushed(top);
    PushLeaks(s, y, first, last, covered);
    Changed(first, last, y, y);
    found.straight = found.runs == 1 && first == s.xl && last == s.xr;
    found.covered = covered;
    return true;
}

} // namespace fill
