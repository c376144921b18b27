#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstring>

// Rows of 32-bit pixels, as the journal copies them between an image and what it keeps.
namespace pixelrows {

inline const QRgb* PixelAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y)) + x;
}

inline void CopyRows(const QRgb* from, int fromStride, QRgb* to, int toStride, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(toStride),
                    from + std::size_t(y) * std::size_t(fromStride), std::size_t(width) * sizeof(QRgb));
}

// The smallest rectangle holding every pixel of `rect` whose old value, in `old` (rows of
// rect.width() pixels), differs from the image's.
QRect ChangedPart(const QImage& image, const QRect& rect, const QRgb* old);

} // namespace pixelrows
