#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Converting a float coordinate to a whole number rounds to nearest with halves to the even
// neighbour, as the classic toolkit's integer conversion does: 12.5 -> 12, 13.5 -> 14.
inline double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which nothing in the program changes.
    return std::nearbyint(value);
}

// Storing into a 16-bit variable fails when the rounded value does not fit (or is not a number).
inline std::optional<std::int16_t> ToInt16(double value)
{
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= std::numeric_limits<std::int16_t>::min()
          && rounded <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

// 16-bit products, which fail on overflow instead of wrapping.
inline std::optional<std::int16_t> Mul16(std::int32_t a, std::int32_t b)
{
    const std::int64_t product = std::int64_t(a) * b;
    if (product < std::numeric_limits<std::int16_t>::min()
        || product > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(product);
}

// The whole pixel a coordinate names, held far beyond any picture but well inside int range
// so that pixel arithmetic cannot overflow; no pixel for a value that is not a number.
inline std::optional<int> PixelOf(double value)
{
    constexpr double limit = 1 << 24;
    const double rounded = RoundHalfEven(value);
    if (std::isnan(rounded))
        return std::nullopt;
    return int(std::clamp(rounded, -limit, limit));
}
