#pragma once

#include "surface/fill/PlaneFill.h"
#include "surface/fill/RowScan.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

namespace fill {

// Follows a narrow run straight on for as long as the next row holds the same run between two
// pixels that are not `old`: nothing leaks, so nothing need wait on a stack. Returns the segment
// of the last row painted.
template <class Lanes, bool Record>
Segment SegmentFill<Lanes, Record>::Follow(Segment s)
{
    const int n = s.xr - s.xl + 1;
    if (n > 4 || s.xl - 1 < box_.left || s.xr + 1 > box_.right)
        return s;
    const QRgb old = old_;
    const QRgb fill = fill_;
    const int from = s.y + s.dy;
    // Pixel by pixel, touching no more of each row than the run and its two sides: a walk down
    // a column costs a cache miss a row, and wider loads only add to them.
    for (int y = from; InBox(y); y += s.dy) {
        QRgb* const line = Row(y);
        if (line[s.xl - 1] == old || line[s.xr + 1] == old)
            break;
        if (!std::all_of(line + s.xl, line + s.xr + 1, [=](QRgb p) { return p == old; }))
            break;
        std::fill(line + s.xl, line + s.xr + 1, fill);
        if constexpr (Record)
            mask_->SetRun(y, s.xl, s.xr);
        s.y = y;
    }
    if (s.y != from - s.dy) {
        Changed(s.xl, s.xr, std::min(from, s.y), std::max(from, s.y));
        s.cl = s.xl - 1;
        s.cr = s.xr + 1;
    }
    return s;
}

// The nearest band with segments waiting, looking on the way the fill last went first.
template <class Lanes, bool Record>
bool SegmentFill<Lanes, Record>::NextBand()
{
    const auto count = std::ptrdiff_t(bands_.size());
    const auto at = std::ptrdiff_t(band_);
    for (std::ptrdiff_t d = 1; d < count; ++d) {
        for (const int way : {direction_, -direction_}) {
            const std::ptrdiff_t b = at + way * d;
            if (b >= 0 && b < count && !(bands_[std::size_t(b)].Empty() && windows_[std::size_t(b)].Empty())) {
                band_ = std::size_t(b);
                direction_ = way;
                return true;
            }
        }
    }
    return false;
}

template <class Lanes, bool Record>
QRect SegmentFill<Lanes, Record>::Run(QPoint seed)
{
    QRgb* const line = Row(seed.y());
    const int l = PaintLeft(line, seed.x());
    const int r = PaintRight(line, seed.x() + 1);
    Changed(l, r, seed.y(), seed.y());
    if constexpr (Record)
        mask_->SetRun(seed.y(), l, r);
    for (const int dy : {-1, 1})
        if (InBox(seed.y() + dy))
            StackFor(seed.y() + dy).Push({seed.y(), l, r, dy, l - 1, r + 1});
    band_ = std::size_t(seed.y() - box_.top) >> BandShift;
    int straight = 0; // the steps straight on just taken
    // A fill that has taken a step for each 256 pixels of its box, and BusySteps at the least, is
    // a busy one, and does the rest on the planes of bits: they cost a few passes over the part of
    // the box they reach, however busy the picture. A picture of long runs, even a lattice of
    // dots, takes about a step a row and never gets there.
    long steps = 0;
    long busy = std::max(long(BusySteps), (box_.right - box_.left + 1) * (box_.bottom - box_.top + 1) / 256);
    for (;; ++steps) {
        if (steps > busy) {
            if (OnPlanes())
                break;
            busy = LONG_MAX;
        }
        if (WindowStack& windows = windows_[band_]; !windows.Empty()) {
            const WindowSegment w = windows.Pop();
            ScanBits(w.y, w.dy, w.x0, w.seeds, w.clear, nullptr);
            straight = 0;
            continue;
        }
        Stack& stack = bands_[band_];
        if (stack.Empty()) {
            if (!NextBand())
                break;
            continue;
        }
        Segment s = stack.Pop();
        // After two steps straight on the next is likely one too; a busy picture seldom takes two.
        if (straight >= 2) {
            const int from = s.y;
            s = Follow(s);
            steps += std::abs(s.y - from);
            if (!InBox(s.y + s.dy)) {
                straight = 0;
                continue;
            }
        }
        const int y = s.y + s.dy;
        const Found found = Scan(s, y);
        straight = found.straight ? straight + 1 : 0;
        if (found.grouped) {
            group_.Swap(runs_);
            ScanGroup(group_.Data(), found.runs, y + s.dy, found.covered);
            straight = 0;
        }
    }
    return QRect(QPoint(int(changed_.left), int(changed_.top)),
                 QPoint(int(changed_.right), int(changed_.bottom)));
}

// Hands the segments waiting to the planes of bits, which do the rest of the fill; false, with
// nothing done, when there is no memory for them.
template <class Lanes, bool Record>
bool SegmentFill<Lanes, Record>::OnPlanes()
{
    std::optional<PlaneFill<Lanes, Record>> planes;
    try {
        planes.emplace(bits_, stride_, box_, old_, fill_, lanes_, mask_);
        for (const Stack& stack : bands_)
            for (std::size_t i = 0; i < stack.Size(); ++i)
                planes->Seed(stack.Data()[i]);
        for (const WindowStack& stack : windows_)
            for (std::size_t i = 0; i < stack.Size(); ++i)
                planes->Seed(stack.Data()[i]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (Stack& stack : bands_)
        stack.Clear();
    for (WindowStack& stack : windows_)
        stack.Clear();
    planes->Run(changed_);
    return true;
}

template <class Lanes, bool Record>
QRect FillWith(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return SegmentFill<Lanes, Record>(image, box, old, fill, mask).Run(seed);
}

} // namespace fill
