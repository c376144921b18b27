#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace fill {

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
    [[gnu::noinline]] void Grow(std::size_t n);
    std::unique_ptr<Segment[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace fill
