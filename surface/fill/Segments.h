#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace fill {

// The fill's box and the rectangle it changed, in a type that a pixel store cannot alias, so
// that they stay in registers while rows are painted.
struct Bounds {
    long left, top, right, bottom;
};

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

// The pixels of row y in the 64 from x0 whose neighbours on row y - dy were painted, one bit
// each, the first pixel lowest: they are the seeds to look at. Row y - dy held no `old` pixel
// where `clear` has a bit, when that row was painted.
struct WindowSegment {
    int y;
    int dy;
    int x0;
    std::uint64_t seeds;
    std::uint64_t clear;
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
template <class Item>
class StackOf {
public:
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }
    const Item* Data() const { return data_.get(); }
    void Clear() { size_ = 0; }
    Item Pop() { return data_[--size_]; }
    void Push(const Item& s)
    {
        if (size_ == capacity_)
            Grow(1);
        data_[size_++] = s;
    }
    // Where n more may be written.
    Item* Reserve(std::size_t n)
    {
        if (capacity_ - size_ < n)
            Grow(n);
        return data_.get() + size_;
    }
    void Pushed(const Item* top) { size_ = std::size_t(top - data_.get()); }
    void Swap(StackOf& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    [[gnu::noinline]] void Grow(std::size_t n)
    {
        // A failed allocation leaves the stack as it was.
        const std::size_t capacity = std::max({std::size_t(256), 2 * capacity_, size_ + n});
        auto more = std::make_unique_for_overwrite<Item[]>(capacity);
        std::copy_n(data_.get(), size_, more.get());
        data_ = std::move(more);
        capacity_ = capacity;
    }
    std::unique_ptr<Item[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

using Stack = StackOf<Segment>;
using WindowStack = StackOf<WindowSegment>;

} // namespace fill
