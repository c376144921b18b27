#pragma once

#include <QImage>
#include <QRect>

class PixelMask;

// Heckbert's segment fill ("A Seed Fill Algorithm", Graphics Gems, 1990) on the scan lines of
// a 32-bit image: every pixel 4-connected to the seed through pixels of colour `old` becomes
// `fill`, within `area`. Painting a pixel marks it visited, so no mask is needed; the segments
// wait on growable stacks. Returns the rectangle it changed.
//
// With a mask, the fill also marks in it every pixel it paints, for undo; the fill then stays
// inside the mask's rectangle too. Without one it costs nothing more.
QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill,
                PixelMask* mask = nullptr);

// The ways the fill can compare and paint several pixels at once: AVX2 where the processor has
// it, SSE2 on any x86-64, plain code anywhere. FloodFill takes the best there is; the tests try
// each one this build and processor have.
enum class FillLanes { Avx2, Sse2, Plain };
bool HasFillLanes(FillLanes lanes);
QRect FloodFill(FillLanes lanes, QImage& image, const QRect& area, QPoint seed, QRgb old,
                QRgb fill, PixelMask* mask = nullptr);
