#include "surface/FloodFill.h"

#include "surface/PixelMask.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DAUB_FILL_X86 1
#endif

namespace {

// The lanes a row is looked at in: W pixels compared with `old` at once, their answer one bit
// each, the first pixel lowest. Plain code for any processor, SSE2 and AVX2 where they are.
struct Portable {
    static constexpr int Width = 4;
    Portable(QRgb old, QRgb fill) : old_(old), fill_(fill) {}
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

#if defined(__SSE2__)
struct Sse2 {
    static constexpr int Width = 4;
    Sse2(QRgb old, QRgb fill)
        : want_(_mm_set1_epi32(int(old))), paint_(_mm_set1_epi32(int(fill))),
          lanes_(_mm_setr_epi32(0, 1, 2, 3)), bits_(_mm_setr_epi32(1, 2, 4, 8))
    {
    }
    unsigned Old(const QRgb* p) const { return Mask(Same(Load(p))); }
    void Paint(QRgb* p) const { Store(p, paint_); }
    void PaintFirst(QRgb* p, int n) const { Blend(p, Load(p), _mm_cmpgt_epi32(_mm_set1_epi32(n), lanes_)); }
    void PaintLast(QRgb* p, int n) const
    {
        Blend(p, Load(p), _mm_cmpgt_epi32(lanes_, _mm_set1_epi32(Width - 1 - n)));
    }
    void PaintWhere(QRgb* p, unsigned lanes) const
    {
        Blend(p, Load(p), _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(lanes)), bits_), bits_));
    }
    unsigned PaintOld(QRgb* p, int n) const
    {
        const __m128i px = Load(p);
        const __m128i where = _mm_and_si128(Same(px), _mm_cmpgt_epi32(_mm_set1_epi32(n), lanes_));
        const unsigned same = Mask(where);
        if (same != 0)
            Blend(p, px, where);
        return same;
    }

private:
    static __m128i Load(const QRgb* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(QRgb* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    __m128i Same(__m128i px) const { return _mm_cmpeq_epi32(px, want_); }
    static unsigned Mask(__m128i v) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(v))); }
    // The pixels of the block picked by where painted, the others written back as they were.
    void Blend(QRgb* p, __m128i px, __m128i where) const
    {
        Store(p, _mm_or_si128(_mm_and_si128(where, paint_), _mm_andnot_si128(where, px)));
    }
    __m128i want_, paint_, lanes_, bits_;
};
#endif

#if defined(DAUB_FILL_X86)
#define DAUB_AVX2 gnu::target("avx2")
struct Avx2 {
    static constexpr int Width = 8;
    [[DAUB_AVX2]] Avx2(QRgb old, QRgb fill)
        : want_(_mm256_set1_epi32(int(old))), paint_(_mm256_set1_epi32(int(fill))),
          lanes_(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          bits_(_mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128))
    {
    }
    [[DAUB_AVX2]] unsigned Old(const QRgb* p) const { return Mask(Same(Load(p))); }
    [[DAUB_AVX2]] void Paint(QRgb* p) const { Store(p, paint_); }
    [[DAUB_AVX2]] void PaintFirst(QRgb* p, int n) const
    {
        Blend(p, Load(p), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes_));
    }
    [[DAUB_AVX2]] void PaintLast(QRgb* p, int n) const
    {
        Blend(p, Load(p), _mm256_cmpgt_epi32(lanes_, _mm256_set1_epi32(Width - 1 - n)));
    }
    [[DAUB_AVX2]] void PaintWhere(QRgb* p, unsigned lanes) const
    {
        const __m256i picked = _mm256_and_si256(_mm256_set1_epi32(int(lanes)), bits_);
        Blend(p, Load(p), _mm256_cmpeq_epi32(picked, bits_));
    }
    [[DAUB_AVX2]] unsigned PaintOld(QRgb* p, int n) const
    {
        const __m256i px = Load(p);
        const __m256i where = _mm256_and_si256(Same(px), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes_));
        const unsigned same = Mask(where);
        if (same != 0)
            Blend(p, px, where);
        return same;
    }

private:
    [[DAUB_AVX2]] static __m256i Load(const QRgb* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    [[DAUB_AVX2]] static void Store(QRgb* p, __m256i v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    [[DAUB_AVX2]] __m256i Same(__m256i px) const { return _mm256_cmpeq_epi32(px, want_); }
    [[DAUB_AVX2]] static unsigned Mask(__m256i v)
    {
        return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(v)));
    }
    [[DAUB_AVX2]] void Blend(QRgb* p, __m256i px, __m256i where) const
    {
        Store(p, _mm256_blendv_epi8(px, paint_, where));
    }
    __m256i want_, paint_, lanes_, bits_;
};
#endif

// A run painted on row y, [xl, xr], whose neighbours on row y + dy are still to be looked at.
// Row y is known to hold no `old` pixel over [cl, cr], which takes in [xl - 1, xr + 1]: the
// run's own pixels need not be looked at again from the rows beside them.
struct Segment {
    int y;
    int xl;
    int xr;
    int dy;
    int cl;
    int cr;
};

// A stretch of a row known to hold no `old` pixel; empty at first.
struct Covered {
    int l = 1;
    int r = 0;
    bool Holds(const Segment& s) const { return s.xl >= l && s.xr <= r; }
    // Joins a stretch that meets this one, or else takes its place.
    void Add(const Covered& more)
    {
        const bool meets = more.l <= r + 1 && more.r >= l - 1;
        l = meets ? std::min(l, more.l) : more.l;
        r = meets ? std::max(r, more.r) : more.r;
    }
};

// A growable stack of segments; pushes in bulk go through Reserve() and Pushed().
class Stack {
public:
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }
    const Segment* Data() const { return data_.get(); }
    void Clear() { size_ = 0; }
    Segment Pop() { return data_[--size_]; }
    void Push(const Segment& s)
    {
        if (size_ == capacity_)
            Grow(1);
        data_[size_++] = s;
    }
    // Where n more may be written.
    Segment* Reserve(std::size_t n)
    {
        if (capacity_ - size_ < n)
            Grow(n);
        return data_.get() + size_;
    }
    void Pushed(const Segment* top) { size_ = std::size_t(top - data_.get()); }
    void Swap(Stack& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    [[gnu::noinline]] void Grow(std::size_t n)
    {
        capacity_ = std::max({std::size_t(256), 2 * capacity_, size_ + n});
        auto more = std::make_unique_for_overwrite<Segment[]>(capacity_);
        std::copy_n(data_.get(), size_, more.get());
        data_ = std::move(more);
    }
    std::unique_ptr<Segment[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The fill's box and the rectangle it changed, in a type that a pixel store cannot alias, so
// that they stay in registers while rows are painted.
struct Bounds {
    long left, top, right, bottom;
};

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
template <class Lanes, bool Record>
class SegmentFill {
public:
    SegmentFill(QImage& image, const QRect& box, QRgb old, QRgb fill, PixelMask* mask)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()),
          box_{box.left(), box.top(), box.right(), box.bottom()}, old_(old), fill_(fill),
          lanes_(old, fill), mask_(mask), bands_(std::size_t(box.height() + BandHeight - 1) >> BandShift)
    {
    }
    QRect Run(QPoint seed);

private:
    static constexpr int W = Lanes::Width;
    static constexpr unsigned Full = (1u << W) - 1;
    static constexpr int BandShift = 5;
    static constexpr int BandHeight = 1 << BandShift;
    static constexpr int ManyWaiting = 8;

    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
    bool InBox(int y) const { return std::size_t(y - box_.top) <= std::size_t(box_.bottom - box_.top); }
    Stack& StackFor(int y) { return bands_[std::size_t(y - box_.top) >> BandShift]; }

    int PaintRight(QRgb* line, int x) const;
    int PaintLeft(QRgb* line, int x) const;
    int NextOld(const QRgb* line, int x, int end) const;
    Found Scan(const Segment& s, int y)
    {
        Found found;
        if (s.xr - s.xl >= W || !ScanWindow(s, y, found))
            found = ScanRow(s, y);
        return found;
    }
    bool ScanWindow(const Segment& s, int y, Found& found);
    Found ScanRow(const Segment& s, int y);
    Segment Follow(Segment s);
    void ScanGroup(const Segment* group, int count, int y, const Covered& clear);
    bool NextBand();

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
    std::size_t band_ = 0;
    int direction_ = 1;
    Stack runs_;  // what the last scan of a row found
    Stack group_; // many runs being scanned together
    Bounds changed_{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
};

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

// The nearest band with segments waiting, looking on the way the fill last went first.
template <class Lanes, bool Record>
bool SegmentFill<Lanes, Record>::NextBand()
{
    const auto count = std::ptrdiff_t(bands_.size());
    const auto at = std::ptrdiff_t(band_);
    for (std::ptrdiff_t d = 1; d < count; ++d) {
        for (const int way : {direction_, -direction_}) {
            const std::ptrdiff_t b = at + way * d;
            if (b >= 0 && b < count && !bands_[std::size_t(b)].Empty()) {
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
    for (;;) {
        Stack& stack = bands_[band_];
        if (stack.Empty()) {
            if (!NextBand())
                break;
            continue;
        }
        Segment s = stack.Pop();
        // After two steps straight on the next is likely one too; a busy picture seldom takes two.
        if (straight >= 2) {
            s = Follow(s);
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

template <class Lanes, bool Record>
QRect FillWith(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return SegmentFill<Lanes, Record>(image, box, old, fill, mask).Run(seed);
}

// Everything the fill calls is compiled into these, for the lanes each is built for.
template <bool Record>
[[gnu::flatten]] QRect FillPlain(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
                                 PixelMask* mask)
{
    return FillWith<Portable, Record>(image, box, seed, old, fill, mask);
}

#if defined(__SSE2__)
template <bool Record>
[[gnu::flatten]] QRect FillSse2(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
                                PixelMask* mask)
{
    return FillWith<Sse2, Record>(image, box, seed, old, fill, mask);
}
#endif

#if defined(DAUB_FILL_X86)
template <bool Record>
[[DAUB_AVX2, gnu::flatten]] QRect FillAvx2(QImage& image, const QRect& box, QPoint seed, QRgb old,
                                           QRgb fill, PixelMask* mask)
{
    return FillWith<Avx2, Record>(image, box, seed, old, fill, mask);
}
#endif

template <bool Record>
QRect Fill(FillLanes lanes, QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
           PixelMask* mask)
{
    switch (lanes) {
    case FillLanes::Avx2:
#if defined(DAUB_FILL_X86)
        return FillAvx2<Record>(image, box, seed, old, fill, mask);
#endif
    case FillLanes::Sse2:
#if defined(__SSE2__)
        return FillSse2<Record>(image, box, seed, old, fill, mask);
#endif
    case FillLanes::Plain:
        break;
    }
    return FillPlain<Record>(image, box, seed, old, fill, mask);
}

// The best lanes there are: the program is built for any x86-64, AVX2 is looked for when it runs.
FillLanes BestLanes()
{
    for (const FillLanes lanes : {FillLanes::Avx2, FillLanes::Sse2})
        if (HasFillLanes(lanes))
            return lanes;
    return FillLanes::Plain;
}

} // namespace

bool HasFillLanes(FillLanes lanes)
{
    switch (lanes) {
    case FillLanes::Avx2:
#if defined(DAUB_FILL_X86)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case FillLanes::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case FillLanes::Plain:
        break;
    }
    return true;
}

QRect FloodFill(FillLanes lanes, QImage& image, const QRect& area, QPoint seed, QRgb old,
                QRgb fill, PixelMask* mask)
{
    QRect box = area & image.rect();
    if (mask)
        box &= mask->Rect();
    if (old == fill || !box.contains(seed) || image.depth() != 32 || !HasFillLanes(lanes))
        return {};
    if (reinterpret_cast<const QRgb*>(image.constScanLine(seed.y()))[seed.x()] != old)
        return {};
    return mask ? Fill<true>(lanes, image, box, seed, old, fill, mask)
                : Fill<false>(lanes, image, box, seed, old, fill, mask);
}

QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return FloodFill(BestLanes(), image, area, seed, old, fill, mask);
}
