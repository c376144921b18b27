#pragma once

// The program's module of small shared functions.

template <typename T>
constexpr T SmallerOf(T a, T b)
{
    return a < b ? a : b;
}
