// The fill in plain code, for any processor.
#include "surface/fill/Fills.h"

#include "surface/fill/Driver.h"
#include "surface/fill/PlainLanes.h"

namespace fill {

namespace {

// Everything the fill calls is compiled into these.
template <bool Record>
[[gnu::flatten]] QRect Flattened(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
                                 PixelMask* mask)
{
    return FillWith<PlainLanes, Record>(image, box, seed, old, fill, mask);
}

} // namespace

QRect FillPlain(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return mask ? Flattened<true>(image, box, seed, old, fill, mask)
                : Flattened<false>(image, box, seed, old, fill, mask);
}

} // namespace fill
