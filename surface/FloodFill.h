#pragma once

#include <QImage>
#include <QRect>

class PixelMask;

// Heckbert's segment fill ("A Seed Fill Algorithm", Graphics Gems, 1990) on the scan lines of
// a 32-bit image: every pixel 4-connected to the seed through pixels of colour `old` becomes
// `fill`, within `area`. Painting a pixel marks it visited, so no mask is needed; the segments
// wait on a growable stack. Returns the rectangle it changed; marks each pixel it paints in the
// mask, when one covering the area is given.
QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill,
                PixelMask* mask = nullptr);
