/*
 * Moves a stack's segments into a larger array when a push or reservation finds too little room.
 */
#include "surface/fill/Segments.h"

namespace fill {

void Stack::Grow(std::size_t n)
{
    capacity_ = std::max({std::size_t(256), 2 * capacity_, size_ + n});
    auto more = std::make_unique_for_overwrite<Segment[]>(capacity_);
    std::copy_n(data_.get(), size_, more.get());
    data_ = std::move(more);
}

} // namespace fill
