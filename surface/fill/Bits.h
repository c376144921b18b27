#pragma once

#include <cstdint>

namespace fill {

// The bits of the runs of `old` that hold a bit of `seeds` (a part of `old`): in a word of a
// row's pixels, the pixels a fill from the seeds reaches along the row.
inline std::uint64_t Spread(std::uint64_t old, std::uint64_t seeds)
{
    // Rightwards, adding carries each seed's bit up through the rest of its run.
    const std::uint64_t right = (((old + seeds) ^ old ^ seeds) | seeds) & old;
    // Leftwards no sum carries, so the seeds step down in strides that double.
    std::uint64_t left = seeds;
    std::uint64_t through = old;
#pragma GCC unroll 6
    for (int stride = 1; stride < 64; stride *= 2) {
        left |= (left >> stride) & through;
        through &= through >> stride;
    }
    return right | left;
}

// Bits from to to of a word, both in [0, 63]; none when from > to.
inline std::uint64_t BitsBetween(int from, int to)
{
    return from > to ? 0 : (~std::uint64_t(0) >> (63 - to)) & (~std::uint64_t(0) << from);
}

// Whether a word holds one run of bits.
inline bool OneRun(std::uint64_t bits) { return (bits & (bits + (bits & -bits))) == 0; }

} // namespace fill
