#include "surface/Changes.h"

std::size_t Changes::Bytes() const
{
    std::size_t bytes = list.capacity() * sizeof(Change);
    for (const Change& change : list)
        bytes += std::visit([](const auto& c) { return c.Bytes(); }, change);
    return bytes;
}
