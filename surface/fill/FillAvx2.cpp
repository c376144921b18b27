// The fill eight pixels at a time with AVX2, which is looked for when the program runs.
#include "surface/fill/Fills.h"

#if defined(DAUB_FILL_AVX2)

// Everything that is not the fill's own templates comes in before the target switches, so that
// no code that other files share is built here for AVX2.
#include "surface/PixelMask.h"
#include "surface/fill/Bits.h"
#include "surface/fill/Segments.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <immintrin.h>
#include <memory>
#include <new>
#include <optional>
#include <vector>

// Clang ignores GCC's target pragma; its attribute pragma gives every function below the same target.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "surface/fill/Avx2Lanes.h"
#include "surface/fill/Driver.h"

namespace fill {

namespace {

// Everything the fill calls is compiled into these.
template <bool Record>
[[gnu::flatten]] QRect Flattened(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill,
                                 PixelMask* mask)
{
    return FillWith<Avx2Lanes, Record>(image, box, seed, old, fill, mask);
}

} // namespace

QRect FillAvx2(QImage& image, const QRect& box, QPoint seed, QRgb old, QRgb fill, PixelMask* mask)
{
    return mask ? Flattened<true>(image, box, seed, old, fill, mask)
                : Flattened<false>(image, box, seed, old, fill, mask);
}

} // namespace fill

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
