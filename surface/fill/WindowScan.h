#pragma once

#include "surface/fill/Bits.h"
#include "surface/fill/Runs.h"

#include <algorithm>
#include <bit>

namespace fill {

// The window of the box that holds pixels xl to xr of a row, if any: the 64 pixels from x0, which
// lies a multiple of 64 from the box's left side, all inside the box.
template <class Lanes, bool Record>
bool SegmentFill<Lanes, Record>::WindowFor(int xl, int xr, int& x0) const
{
    x0 = int(box_.left) + ((xl - int(box_.left)) & ~63);
    return xr <= x0 + 63 && x0 + 63 <= box_.right;
}

// Row y of the window at x0 taken as the bits of a word: the runs of `old` that hold a seed are
// found with a few sums and shifts, painted at once, and go on as one segment of bits however
// many they are. A run that reaches past the window is painted on along the row. From a plain
// segment, `from` is it: a scan that finds just its run again has gone straight on.
template <class Lanes, bool Record>
Found SegmentFill<Lanes, Record>::ScanBits(int y, int dy, int x0, std::uint64_t seeds, std::uint64_t clear,
                                           const Segment* from)
{
    Found found;
    QRgb* const row = Row(y);
    QRgb* const line = row + x0;
    const std::uint64_t old = lanes_.OldBits(line);
    const std::uint64_t reached = old & seeds;
    const int lowest = std::countr_zero(seeds);
    if (reached == 0) {
        found.covered = Stretch(~old, lowest, x0, x0, x0 + 63);
        return found;
    }
    const std::uint64_t paint = Spread(old, reached);
    lanes_.PaintBits(line, paint);
    if constexpr (Record)
        mask_->SetBits(y, x0, paint);
    // The runs that reach past the window, on along the row.
    int l = x0 + std::countr_zero(paint);
    int r = x0 + 63 - std::countl_zero(paint);
    const bool onLeft = (paint & 1) != 0 && x0 > box_.left && row[x0 - 1] == old_;
    const bool onRight = (paint >> 63) != 0 && x0 + 64 <= box_.right && row[x0 + 64] == old_;
    if (onLeft) {
        l = PaintLeft(row, x0 - 1);
        if constexpr (Record)
            mask_->SetRun(y, l, x0 - 1);
    }
    if (onRight) {
        r = PaintRight(row, x0 + 64);
        if constexpr (Record)
            mask_->SetRun(y, x0 + 64, r);
    }
    Changed(l, r, y, y);
    const std::uint64_t after = ~old | paint; // no `old` pixel there now
    // Where the stretch ends that meets the window's side: past a run that ends there, the pixel
    // beyond is no `old` one.
    const int leftmost = onLeft ? l - 1 : (paint & 1) != 0 ? x0 - 1 : x0;
    const int rightmost = onRight ? r + 1 : (paint >> 63) != 0 ? x0 + 64 : x0 + 63;
    found.covered = Stretch(after, std::countr_zero(paint), leftmost, x0, rightmost);
    found.runs = 1;

    const int next = y + dy;
    const int back = y - dy;
    if (OneRun(paint)) {
        // One run goes on as a plain segment, which a straight walk can follow.
        if (InBox(next)) {
            Stack& stack = StackFor(next);
            stack.Pushed(PushAhead(stack.Reserve(1), Row(next), {y, l, r, dy, found.covered.l, found.covered.r}));
        }
        found.straight = from != nullptr && l == from->xl && r == from->xr;
    } else {
        if (InBox(next)) {
            WindowStackFor(next).Push({next, dy, x0, paint, after});
            PushAlong(y, dy, l, r, x0, onLeft, onRight, {x0, x0 + 63});
        }
    }
    // What the row the seeds came from may still hold beside the runs.
    if (InBox(back)) {
        if (const std::uint64_t leaks = paint & ~clear)
            WindowStackFor(back).Push({back, -dy, x0, leaks, after});
        // Past the window, a plain segment knows that row clear as far as it says.
        PushAlong(y, -dy, l, r, x0, onLeft, onRight, from != nullptr ? Covered{from->cl, from->cr} : Covered{x0, x0 + 63});
    }
    return found;
}

// The parts of row y's runs past the window, [l, x0 - 1] and [x0 + 64, r], going on to row y + dy,
// but for where that row is known to hold no `old` pixel: `clear`, a stretch that takes in at
// least one pixel inside the window.
template <class Lanes, bool Record>
void SegmentFill<Lanes, Record>::PushAlong(int y, int dy, int l, int r, int x0, bool onLeft, bool onRight,
                                           const Covered& clear)
{
    const int leftEnd = std::min(x0 - 1, clear.l - 1);
    const int rightStart = std::max(x0 + 64, clear.r + 1);
    onLeft = onLeft && l <= leftEnd;
    onRight = onRight && rightStart <= r;
    if (!onLeft && !onRight)
        return;
    Stack& stack = StackFor(y + dy);
    Segment* top = stack.Reserve(2);
    const QRgb* const ahead = Row(y + dy);
    if (onLeft)
        top = PushAhead(top, ahead, {y, l, leftEnd, dy, l - 1, x0});
    if (onRight)
        top = PushAhead(top, ahead, {y, rightStart, r, dy, x0 + 63, r + 1});
    stack.Pushed(top);
}

// The stretch of a window's row around bit `at` that `clear` marks, from x0; it reaches to
// `left` or `right` when it meets the window's side.
template <class Lanes, bool Record>
Covered SegmentFill<Lanes, Record>::Stretch(std::uint64_t clear, int at, int left, int x0, int right)
{
    const std::uint64_t below = ~clear & ((std::uint64_t(1) << at) - 1);
    const std::uint64_t above = ~clear & (~std::uint64_t(1) << at);
    return {below ? x0 + 64 - std::countl_zero(below) : left, above ? x0 + std::countr_zero(above) - 1 : right};
}

} // namespace fill
