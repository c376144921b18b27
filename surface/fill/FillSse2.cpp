// The fill four pixels at a time with SSE2, which every x86-64 has.
#include "surface/fill/Fills.h"

#if defined(__SSE2__)

#include "surface/fill/Driver.h"
#include "surface/fill/Sse2Lanes.h"

namespace fill {

namespace {

// Everything the fill calls is compiled into these.
template <bool Record>
[[gnu::flatten]] QRect Flattened(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
                                 PixelMask* mask)
{
    return FillWith<Sse2Lanes, Record>(image, box, seed, old, fill, mask);
}

} // namespace

QRect FillSse2(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return mask ? Flattened<true>(image, box, seed, old, fill, mask)
                : Flattened<false>(image, box, seed, old, fill, mask);
}

} // namespace fill

#endif
