#pragma once

#include "surface/PixelMask.h"
#include "surface/fill/Bits.h"
#include "surface/fill/Segments.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fill {

// What the scan of a row did: the runs it found and the stretch it left without `old`.
struct Found {
    int runs = 0;
    bool straight = false; // one run just under the segment, leaking nowhere
    bool grouped = false;  // many runs, waiting in runs_ to be scanned together
    Covered covered;
};

// Heckbert's segment fill ("A Seed Fill Algorithm", Graphics Gems, 1990) on the scan lines of a
// 32-bit image. The segments wait on one stack for each band of BandHeight rows, and the fill
// works on in the nearest band that has any: a busy picture's fill then stays on rows that are
// in the cache instead of wandering over the whole image.
//
// Its parts: painting and finding runs (Runs.h), the scan of a window of 64 pixels as the bits of
// a word (WindowScan.h) and of a narrow segment's row near the box's sides (NarrowScan.h), the
// scan of any row and of many runs together (RowScan.h), and the loop over the bands (Driver.h),
// which hands the rest of a busy fill to planes of bits (PlaneFill.h).
template <class Lanes, bool Record>
class SegmentFill {
public:
    SegmentFill(QImage& image, const QRect& box, QRgb old, QRgb fill, PixelMask* mask)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()),
          box_{box.left(), box.top(), box.right(), box.bottom()}, old_(old), fill_(fill),
          lanes_(old, fill), mask_(mask), bands_(std::size_t(box.height() + BandHeight - 1) >> BandShift),
          windows_(bands_.size())
    {
    }
    QRect Run(QPoint seed);

private:
    static constexpr int W = Lanes::Width;
    static constexpr unsigned Full = (1u << W) - 1;
    static constexpr int BandShift = 5;
    static constexpr int BandHeight = 1 << BandShift;
    static constexpr int ManyWaiting = 8;
    static constexpr int BusySteps = 4096;

    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
    bool InBox(int y) const { return std::size_t(y - box_.top) <= std::size_t(box_.bottom - box_.top); }
    Stack& StackFor(int y) { return bands_[std::size_t(y - box_.top) >> BandShift]; }
    WindowStack& WindowStackFor(int y) { return windows_[std::size_t(y - box_.top) >> BandShift]; }

    int PaintRight(QRgb* line, int x) const;
    int PaintLeft(QRgb* line, int x) const;
    int NextOld(const QRgb* line, int x, int end) const;
    Found Scan(const Segment& s, int y)
    {
        Found found;
        if (int x0; WindowFor(s.xl, s.xr, x0))
            return ScanBits(y, s.dy, x0, BitsBetween(s.xl - x0, s.xr - x0),
                            BitsBetween(std::max(s.cl - x0, 0), std::min(s.cr - x0, 63)), &s);
        if (s.xr - s.xl >= W || !ScanWindow(s, y, found))
            found = ScanRow(s, y);
        return found;
    }
    bool WindowFor(int xl, int xr, int& x0) const;
    Found ScanBits(int y, int dy, int x0, std::uint64_t seeds, std::uint64_t clear, const Segment* from);
    void PushAlong(int y, int dy, int l, int r, int x0, bool onLeft, bool onRight, const Covered& clear);
    static Covered Stretch(std::uint64_t clear, int at, int left, int x0, int right);
    bool ScanWindow(const Segment& s, int y, Found& found);
    Found ScanRow(const Segment& s, int y);
    Segment Follow(Segment s);
    void ScanGroup(const Segment* group, int count, int y, const Covered& clear);
    bool NextBand();
    bool OnPlanes();

    Segment* PushAhead(Segment* top, const QRgb* ahead, Segment s) const;
    // The runs of the last scan of a row, with what that scan found clear.
    void PushRuns(int next, const Covered& covered)
    {
        Stack& stack = StackFor(next);
        Segment* top = stack.Reserve(runs_.Size());
        for (std::size_t i = 0; i < runs_.Size(); ++i)
            top = PushAhead(top, Row(next), Cleared(runs_.Data()[i], covered));
        stack.Pushed(top);
    }
    static Segment Cleared(Segment s, const Covered& covered)
    {
        s.cl = covered.l;
        s.cr = covered.r;
        return s;
    }
    // Pushes the stretches of row y's runs, first to last, beside which the row s came from is
    // not known to be clear: they must look back at it. They go on top, while that row is fresh.
    void PushLeaks(const Segment& s, int y, int first, int last, const Covered& covered)
    {
        if (first >= s.cl && last <= s.cr)
            return;
        Stack& stack = StackFor(s.y);
        Segment* top = stack.Reserve(2);
        const QRgb* const back = Row(s.y);
        if (first < s.cl)
            top = PushAhead(top, back, {y, first, s.cl - 1, -s.dy, covered.l, covered.r});
        if (last > s.cr)
            top = PushAhead(top, back, {y, s.cr + 1, last, -s.dy, covered.l, covered.r});
        stack.Pushed(top);
    }
    void Changed(int l, int r, int y0, int y1)
    {
        changed_.left = std::min(changed_.left, long(l));
        changed_.right = std::max(changed_.right, long(r));
        changed_.top = std::min(changed_.top, long(y0));
        changed_.bottom = std::max(changed_.bottom, long(y1));
    }

    uchar* bits_;
    qsizetype stride_;
    long width_;
    Bounds box_;
    QRgb old_;
    QRgb fill_;
    Lanes lanes_;
    PixelMask* mask_;
    std::vector<Stack> bands_;
    std::vector<WindowStack> windows_; // beside each band's segments, its segments of bits
    std::size_t band_ = 0;
    int direction_ = 1;
    Stack runs_;  // what the last scan of a row found
    Stack group_; // many runs being scanned together
    Bounds changed_{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
};

} // namespace fill
