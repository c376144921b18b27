#pragma once

#include <cstddef>

// Counts the bytes held through operator new in this program, to show what an operation
// allocates at its height.
namespace heap {

std::size_t Live();
// The most that was live since the last ResetPeak().
std::size_t Peak();
void ResetPeak();

} // namespace heap
