#include "surface/FloodFill.h"

#include "surface/PixelMask.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Segment {
    int y;  // the row the segment was found on
    int xl; // its pixels, inclusive
    int xr;
    int dy; // the row to look at next is y + dy

    // One branch rather than two, as this runs for every segment.
    bool SameRowAs(const Segment& other) const { return ((y ^ other.y) | (dy ^ other.dy)) == 0; }
};

// Scans and paints along a row, four pixels at a time where it can, so that a long run costs one
// pass over its memory.
class Runs {
public:
    Runs(QRgb old, QRgb fill) : old_(old), fill_(fill)
    {
#if defined(__SSE2__)
        want_ = _mm_set1_epi32(int(old));
        paint_ = _mm_set1_epi32(int(fill));
#endif
    }

    // Paints the run of `old` pixels that starts at x, which is one, rightwards, stopping before
    // end; returns where it stopped.
    int PaintRight(QRgb* line, int x, int end) const
    {
        line[x++] = fill_;
        // A run of one pixel, common in busy pictures, costs a single look.
        if (x >= end || line[x] != old_)
            return x;
#if defined(__SSE2__)
        for (; x + 4 <= end && AllOld(line + x); x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), paint_);
#endif
        for (; x < end && line[x] == old_; ++x)
            line[x] = fill_;
        return x;
    }

    // Paints the run of `old` pixels from x leftwards, down to left; returns the first pixel left
    // of it that it did not paint.
    int PaintLeft(QRgb* line, int x, int left) const
    {
        if (x < left || line[x] != old_)
            return x;
#if defined(__SSE2__)
        for (; x - 3 >= left && AllOld(line + x - 3); x -= 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x - 3), paint_);
#endif
        for (; x >= left && line[x] == old_; --x)
            line[x] = fill_;
        return x;
    }

    // The first pixel in [x, end] that is `old`, or end + 1 (or x, when that is past end).
    int NextOld(const QRgb* line, int x, int end) const
    {
#if defined(__SSE2__)
        for (; x + 3 <= end; x += 4)
            if (const int same = OldMask(line + x); same != 0)
                return x + __builtin_ctz(unsigned(same)) / 4;
#endif
        while (x <= end && line[x] != old_)
            ++x;
        return x;
    }

    QRgb Old() const { return old_; }

private:
#if defined(__SSE2__)
    int OldMask(const QRgb* pixels) const
    {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(px, want_));
    }
    bool AllOld(const QRgb* pixels) const { return OldMask(pixels) == 0xFFFF; }

    __m128i want_;
    __m128i paint_;
#endif
    QRgb old_;
    QRgb fill_;
};

// An interval of a row known to hold no `old` pixel any more; empty at first.
struct Covered {
    int l = 1;
    int r = 0;
    bool Holds(const Segment& s) const { return s.xl >= l && s.xr <= r; }
    // Joins an interval that meets this one, or else takes its place.
    void Add(const Covered& more)
    {
        const bool meets = more.l <= r + 1 && more.r >= l - 1;
        l = meets ? std::min(l, more.l) : more.l;
        r = meets ? std::max(r, more.r) : more.r;
    }
};

class SegmentFill {
public:
    SegmentFill(QImage& image, const QRect& box, QRgb old, QRgb fill, PixelMask* mask)
        : bits_(image.bits()), stride_(image.bytesPerLine()), box_(box), runs_(old, fill), mask_(mask)
    {
    }
    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
    QRect Run(QPoint seed);

private:
    void Push(int y, int xl, int xr, int dy)
    {
        const int next = y + dy;
        if (next < box_.top() || next > box_.bottom())
            return;
        if (size_ == stack_.size())
            stack_.resize(2 * size_);
        stack_[size_++] = {y, xl, xr, dy};
    }
    // Inlined: a call for each segment costs a busy picture's fill a tenth of its time.
    [[gnu::always_inline]] inline Covered Scan(const Segment& s, int y);

    // Many segments waiting for one row from one direction, as a row of dots leaves, are taken
    // together, the last pushed first: those under a run that an earlier one painted are then
    // passed over unread. A few are taken one at a time, which keeps the fill near the pixels it
    // painted last and so in the cache.
    std::size_t Waiting() const
    {
        const Segment& last = stack_[size_ - 1];
        std::size_t n = 1;
        while (n < size_ && stack_[size_ - 1 - n].SameRowAs(last))
            ++n;
        return n >= ManyWaiting ? n : 1;
    }
    static constexpr std::size_t ManyWaiting = 8;

    uchar* bits_;
    qsizetype stride_;
    QRect box_;
    Runs runs_;
    PixelMask* mask_;
    // The segments waiting, stack_[0, size_); grown by doubling and never shrunk.
    std::vector<Segment> stack_ = std::vector<Segment>(1024);
    std::size_t size_ = 0;
    std::vector<Segment> group_ = std::vector<Segment>(64); // the ones taken together
    int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0; // what was painted
};

// Paints the runs of the row that touch the segment's pixels and pushes the segments they lead
// to; returns the pixels it left without `old` ones.
Covered SegmentFill::Scan(const Segment& s, int y)
{
    QRgb* const line = Row(y);
    int x = s.xl;
    int l = x;
    if (line[x] == runs_.Old()) {
        // Extend left from the segment's first pixel.
        l = runs_.PaintLeft(line, x - 1, box_.left()) + 1;
        if (l < s.xl)
            Push(y, l, s.xl - 1, -s.dy); // leaked past the left end: look back too
    } else {
        x = l = runs_.NextOld(line, x + 1, s.xr);
    }
    const int seenLeft = std::min(l, s.xl);
    // Each pass paints the run that starts at l, then skips what must not be filled up to the
    // next run starting in the segment.
    while (x <= s.xr) {
        const int end = runs_.PaintRight(line, x, box_.right() + 1);
        if (mask_)
            mask_->SetRun(y, l, end - 1);
        minX_ = std::min(minX_, l);
        maxX_ = std::max(maxX_, end - 1);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
        Push(y, l, end - 1, s.dy);
        if (end - 1 > s.xr + 1)
            Push(y, s.xr + 1, end - 1, -s.dy); // leaked past the right end
        x = l = runs_.NextOld(line, end + 1, s.xr);
    }
    return {seenLeft, std::max(s.xr, x - 1)};
}

QRect SegmentFill::Run(QPoint seed)
{
    minX_ = maxX_ = seed.x();
    minY_ = maxY_ = seed.y();
    stack_[size_++] = {seed.y(), seed.x(), seed.x(), 1};
    stack_[size_++] = {seed.y() + 1, seed.x(), seed.x(), -1};
    while (size_ > 0) {
        const Segment last = stack_[size_ - 1];
        const int y = last.y + last.dy;
        const std::size_t count = Waiting();
        size_ -= count;
        if (y < box_.top() || y > box_.bottom())
            continue;
        if (count == 1) {
            Scan(last, y);
            continue;
        }
        // Taken off the stack, as scanning pushes onto it.
        if (group_.size() < count)
            group_.resize(count);
        std::copy(stack_.begin() + std::ptrdiff_t(size_),
                  stack_.begin() + std::ptrdiff_t(size_ + count), group_.begin());
        Covered covered;
        for (std::size_t i = count; i-- > 0;)
            if (const Segment s = group_[i]; !covered.Holds(s))
                covered.Add(Scan(s, y));
    }
    return QRect(QPoint(minX_, minY_), QPoint(maxX_, maxY_));
}

} // namespace

QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    const QRect box = area & image.rect();
    if (old == fill || !box.contains(seed))
        return {};
    SegmentFill segments(image, box, old, fill, mask);
    if (segments.Row(seed.y())[seed.x()] != old)
        return {};
    return segments.Run(seed);
}
