#pragma once

#include "surface/fill/NarrowScan.h"
#include "surface/fill/Runs.h"
#include "surface/fill/WindowScan.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace fill {

// Paints the runs of row y that touch the segment's pixels, W pixels a step, and gathers them in
// runs_; pushes them on unless they are many, to be scanned together.
template <class Lanes, bool Record>
Found SegmentFill<Lanes, Record>::ScanRow(const Segment& s, int y)
{
    QRgb* const line = Row(y);
    Found found;
    runs_.Clear();
    Segment* const bottom = runs_.Reserve(std::size_t(s.xr - s.xl) / 2 + 2);
    Segment* top = bottom;
    int first = INT_MAX;
    int last = INT_MIN;
    const auto run = [&](int l, int r) {
        if constexpr (Record)
            mask_->SetRun(y, l, r);
        *top++ = {y, l, r, s.dy, 0, 0};
        first = std::min(first, l);
        last = r;
    };
    // The run that reaches the pixel being looked at, by where it starts; -1 for none.
    int open = -1;
    int x = s.xl;
    if (line[x] == old_)
        open = PaintLeft(line, x - 1);
    const int seen = open >= 0 ? open - 1 : s.xl;
    int right = s.xr; // the scan has looked this far right
    while (x <= s.xr) {
        if (open < 0 && (x = NextOld(line, x, s.xr)) > s.xr)
            break;
        if (x + W > width_)
            break;
        const int n = std::min(W, s.xr - x + 1);
        if (n == W && lanes_.Old(line + x) == Full) {
            // A long run, painted to its end in one go.
            const int r = PaintRight(line, x);
            run(open >= 0 ? open : x, r);
            open = -1;
            if (r >= s.xr)
                right = r + 1;
            x = r + 2;
            continue;
        }
        unsigned same = lanes_.PaintOld(line + x, n);
        if (open >= 0 && !(same & 1)) {
            run(open, x - 1);
            open = -1;
        }
        while (same != 0) {
            const int at = std::countr_zero(same);
            const int length = std::countr_one(same >> at);
            if (at + length == n) { // it reaches the end of this step, and may go on
                if (open < 0)
                    open = x + at;
                break;
            }
            run(open >= 0 ? open : x + at, x + at + length - 1);
            open = -1;
            same &= ~0u << (at + length);
        }
        x += W;
    }
    // The last few pixels of the image's rows, one at a time.
    for (; x <= s.xr; ++x) {
        if (line[x] == old_) {
            line[x] = fill_;
            if (open < 0)
                open = x;
        } else if (open >= 0) {
            run(open, x - 1);
            open = -1;
        }
    }
    if (open >= 0) {
        const int r = PaintRight(line, s.xr + 1);
        run(open, r);
        right = r + 1;
    }
    runs_.Pushed(top);
    found.runs = int(top - bottom);
    found.covered = {seen, right};
    if (found.runs > 0)
        Changed(first, last, y, y);
    found.straight = found.runs == 1 && first == s.xl && last == s.xr;
    if (InBox(y + s.dy)) {
        found.grouped = found.runs >= ManyWaiting;
        if (!found.grouped)
            PushRuns(y + s.dy, found.covered);
    }
    if (found.runs > 0)
        PushLeaks(s, y, first, last, found.covered);
    return found;
}

// Many runs of one row going on to the next, as a row of dots leaves, are scanned together, the
// last first: those under a run that an earlier one painted are then passed over unread.
template <class Lanes, bool Record>
void SegmentFill<Lanes, Record>::ScanGroup(const Segment* group, int count, int y, const Covered& clear)
{
    Covered covered;
    for (int i = count - 1; i >= 0;) {
        if (covered.Holds(group[i])) {
            // They lie left to right, so all down to the first left of the stretch are held.
            const Segment* const held = std::partition_point(
                group, group + i, [&](const Segment& s) { return s.xl < covered.l; });
            i = int(held - group) - 1;
            continue;
        }
        const Found found = Scan(Cleared(group[i], clear), y);
        if (found.grouped)
            PushRuns(y + group[i].dy, found.covered);
        covered.Add(found.covered);
        --i;
    }
}

} // namespace fill
