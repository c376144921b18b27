// The flood fill's entry: what it is asked to fill, and the lanes it is done in.
#include "surface/FloodFill.h"

#include "surface/PixelMask.h"
#include "surface/fill/Fills.h"

namespace {

// The best lanes there are: the program is built for any x86-64, AVX2 is looked for when it runs.
FillLanes BestLanes()
{
    for (const FillLanes lanes : {FillLanes::Avx2, FillLanes::Sse2})
        if (HasFillLanes(lanes))
            return lanes;
    return FillLanes::Plain;
}

} // namespace

bool HasFillLanes(FillLanes lanes)
{
    switch (lanes) {
    case FillLanes::Avx2:
#if defined(DAUB_FILL_AVX2)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case FillLanes::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case FillLanes::Plain:
        break;
    }
    return true;
}

QRect FloodFill(FillLanes lanes, QImage& image, const QRect& area, QPoint seed, QRgb old,
                QRgb fill, PixelMask* mask)
{
    QRect box = area & image.rect();
    if (mask)
        box &= mask->Rect();
    if (old == fill || !box.contains(seed) || image.depth() != 32 || !HasFillLanes(lanes))
        return {};
    if (reinterpret_cast<const QRgb*>(image.constScanLine(seed.y()))[seed.x()] != old)
        return {};
    switch (lanes) {
    case FillLanes::Avx2:
#if defined(DAUB_FILL_AVX2)
        return fill::FillAvx2(image, box, seed, old, fill, mask);
#endif
    case FillLanes::Sse2:
#if defined(__SSE2__)
        return fill::FillSse2(image, box, seed, old, fill, mask);
#endif
    case FillLanes::Plain:
        break;
    }
    return fill::FillPlain(image, box, seed, old, fill, mask);
}

QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return FloodFill(BestLanes(), image, area, seed, old, fill, mask);
}
