#pragma once

#include <QImage>
#include <QRect>

class PixelMask;

// The fill built for each kind of lanes, in its own file; FloodFill picks one. The box lies in
// the image (and the mask, when there is one) and holds the seed, whose colour is `old`.
namespace fill {

QRect FillPlain(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask);
#if defined(__SSE2__)
QRect FillSse2(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask);
#endif
#if defined(__x86_64__) || defined(__i386__)
#define DAUB_FILL_AVX2 1
QRect FillAvx2(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask);
#endif

} // namespace fill
