#pragma once

#include "surface/PixelMask.h"
#include "surface/fill/Bits.h"
#include "surface/fill/Segments.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace fill {

// Pixels to look at in word k of row y (bits 64k to 64k + 63 from the box's left side), going on
// the way dy.
struct PlaneSeed {
    int y;
    int k;
    int dy;
    std::uint64_t bits;
};

// The rest of a busy fill, done on the box's pixels as bits, a word for 64 pixels of a row: a plane
// of the pixels still `old` and not reached. Reaching a pixel costs a few operations on words that
// stay in the cache, where on the image each row is a page away from the next; at the end the
// pixels still `old` that the plane no longer holds are painted, row after row. The image is read into the
// planes a block of BlockRows rows and BlockWords words at a time, the first time the fill looks
// there, so a fill that keeps to a small part of a big box reads little of it.
template <class Lanes, bool Record>
class PlaneFill {
public:
    // Throws std::bad_alloc when there is no memory for the planes.
    PlaneFill(uchar* bits, qsizetype stride, const Bounds& box, QRgb old, QRgb fill, const Lanes& lanes,
              PixelMask* mask)
        : bits_(bits), stride_(stride), box_(box), oldColour_(old), fill_(fill), lanes_(lanes), mask_(mask),
          words_((box.right - box.left + 64) >> 6), rows_(box.bottom - box.top + 1),
          blocksAcross_((words_ + BlockWords - 1) / BlockWords),
          old_(std::make_unique_for_overwrite<std::uint64_t[]>(std::size_t(words_ * rows_))),
          read_(std::make_unique<bool[]>(std::size_t(blocksAcross_ * ((rows_ + BlockRows - 1) / BlockRows))))
    {
    }

    // Row s.y + s.dy under a run painted on row s.y.
    void Seed(const Segment& s)
    {
        const int y = s.y + s.dy;
        for (int x = s.xl; x <= s.xr;) {
            const int k = int((x - box_.left) >> 6);
            const int x0 = int(box_.left) + 64 * k;
            const int end = std::min(s.xr, x0 + 63);
            todo_.Push({y, k, s.dy, BitsBetween(x - x0, end - x0)});
            x = end + 1;
        }
    }
    void Seed(const WindowSegment& w) { todo_.Push({w.y, int((w.x0 - box_.left) >> 6), w.dy, w.seeds}); }

    // Reaches everything the seeds lead to, then paints it; widens `changed` to take it in.
    void Run(Bounds& changed);

private:
    static constexpr int BlockRows = 32;
    static constexpr int BlockWords = 8;

    bool InBox(int y) const { return std::size_t(y - box_.top) <= std::size_t(box_.bottom - box_.top); }
    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
    std::size_t At(int y, int k) const { return std::size_t((y - box_.top) * words_ + k); }
    // The word of `old` pixels not reached yet, read from the image if it never was.
    std::uint64_t& Old(int y, int k)
    {
        const std::size_t block = std::size_t(y - box_.top) / BlockRows * std::size_t(blocksAcross_) + std::size_t(k) / BlockWords;
        if (!read_[block])
            Read(block);
        return old_[At(y, k)];
    }
    [[gnu::noinline]] void Walk(PlaneSeed s);
    [[gnu::noinline]] void Read(std::size_t block);
    [[gnu::noinline]] void Paint(std::size_t block, Bounds& changed);

    uchar* bits_;
    qsizetype stride_;
    Bounds box_;
    QRgb oldColour_;
    QRgb fill_;
    const Lanes& lanes_;
    PixelMask* mask_;
    long words_;
    long rows_;
    long blocksAcross_;
    std::unique_ptr<std::uint64_t[]> old_;
    std::unique_ptr<bool[]> read_;
    StackOf<PlaneSeed> todo_;
};

template <class Lanes, bool Record>
void PlaneFill<Lanes, Record>::Run(Bounds& changed)
{
    while (!todo_.Empty())
        Walk(todo_.Pop());
    const long blocks = blocksAcross_ * ((rows_ + BlockRows - 1) / BlockRows);
    for (long block = 0; block < blocks; ++block)
        if (read_[std::size_t(block)])
            Paint(std::size_t(block), changed);
}

// Reaches the runs of row s.y that hold a seed, then goes on the way s.dy for as long as the
// next row has pixels to reach under them; the rest waits on the stack.
template <class Lanes, bool Record>
void PlaneFill<Lanes, Record>::Walk(PlaneSeed s)
{
    const int k = s.k;
    // The seeds of the first row need not come from a row reached before.
    std::uint64_t came = 0;
    for (int y = s.y;; y += s.dy) {
        std::uint64_t& old = Old(y, k);
        const std::uint64_t seeds = old & s.bits;
        if (seeds == 0)
            return;
        // A seed with no `old` pixel beside it reaches just itself, as down a narrow corridor.
        const std::uint64_t reach = (old & ~seeds & ((seeds << 1) | (seeds >> 1))) != 0 ? Spread(old, seeds) : seeds;
        old &= ~reach;
        if ((reach >> 63) != 0 && k + 1 < words_ && (Old(y, k + 1) & 1) != 0)
            todo_.Push({y, k + 1, s.dy, 1});
        if ((reach & 1) != 0 && k > 0 && (Old(y, k - 1) >> 63) != 0)
            todo_.Push({y, k - 1, s.dy, std::uint64_t(1) << 63});
        // The row before was reached under the seeds; beside them it may hold more.
        const int back = y - s.dy;
        if (const std::uint64_t beside = reach & ~came; beside != 0 && InBox(back) && (Old(back, k) & beside) != 0)
            todo_.Push({back, k, -s.dy, beside});
        if (!InBox(y + s.dy))
            return;
        s.bits = reach;
        came = reach;
    }
}

template <class Lanes, bool Record>
void PlaneFill<Lanes, Record>::Read(std::size_t block)
{
    read_[block] = true;
    const int top = int(box_.top) + int(long(block) / blocksAcross_) * BlockRows;
    const int bottom = std::min(int(box_.bottom), top + BlockRows - 1);
    const int first = int(long(block) % blocksAcross_) * BlockWords;
    const int last = std::min(int(words_), first + BlockWords) - 1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* const line = Row(y);
        for (int k = first; k <= last; ++k) {
            const int x0 = int(box_.left) + 64 * k;
            std::uint64_t old;
            if (x0 + 63 <= box_.right) {
                old = lanes_.OldBits(line + x0);
            } else {
                old = 0;
                for (int x = x0; x <= box_.right; ++x)
                    old |= std::uint64_t(line[x] == oldColour_) << (x - x0);
            }
            old_[At(y, k)] = old;
        }
    }
}

template <class Lanes, bool Record>
void PlaneFill<Lanes, Record>::Paint(std::size_t block, Bounds& changed)
{
    const int top = int(box_.top) + int(long(block) / blocksAcross_) * BlockRows;
    const int bottom = std::min(int(box_.bottom), top + BlockRows - 1);
    const int first = int(long(block) % blocksAcross_) * BlockWords;
    const int last = std::min(int(words_), first + BlockWords) - 1;
    for (int y = top; y <= bottom; ++y) {
        QRgb* const line = Row(y);
        for (int k = first; k <= last; ++k) {
            // The pixels still `old` that the planes no longer hold were reached.
            const int x0 = int(box_.left) + 64 * k;
            std::uint64_t reach;
            if (x0 + 63 <= box_.right) {
                reach = lanes_.OldBits(line + x0) & ~old_[At(y, k)];
                if (reach == 0)
                    continue;
                lanes_.PaintBits(line + x0, reach);
            } else {
                reach = 0;
                for (int x = x0; x <= box_.right; ++x)
                    if (line[x] == oldColour_ && (old_[At(y, k)] >> (x - x0) & 1) == 0) {
                        line[x] = fill_;
                        reach |= std::uint64_t(1) << (x - x0);
                    }
                if (reach == 0)
                    continue;
            }
            if constexpr (Record)
                mask_->SetBits(y, x0, reach);
            changed.left = std::min(changed.left, long(x0 + std::countr_zero(reach)));
            changed.right = std::max(changed.right, long(x0 + 63 - std::countl_zero(reach)));
            changed.top = std::min(changed.top, long(y));
            changed.bottom = std::max(changed.bottom, long(y));
        }
    }
}

} // namespace fill
