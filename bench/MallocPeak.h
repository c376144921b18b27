#pragma once

#include <cstddef>

// Counts the bytes held through malloc and its kin in this program, which Qt's images, the
// picture decoders and operator new all draw on, to show what a load holds at its height.
namespace mallocs {

std::size_t Live();
// The most that was live since the last ResetPeak().
std::size_t Peak();
void ResetPeak();

} // namespace mallocs
