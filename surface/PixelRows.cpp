/*
 * Narrows a rectangle to the pixels that really differ from their saved copy: memcmp skips the
 * equal rows, and each differing row is scanned inwards from both ends to widen the bounds.
 */
#include "surface/PixelRows.h"

#include <algorithm>

namespace pixelrows {

QRect ChangedPart(const QImage& image, const QRect& rect, const QRgb* old)
{
    const QRect area = rect & image.rect();
    int left = area.right() + 1, right = area.left() - 1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The saved rows are laid out by rect, not by the clipped area: with rect.left() at -3,
        // three saved pixels are skipped in each row.
        const QRgb* was = old + std::size_t(y - rect.top()) * std::size_t(rect.width())
                          + std::size_t(area.left() - rect.left());
        const QRgb* now = PixelAt(image, area.left(), y);
        if (std::memcmp(was, now, std::size_t(area.width()) * sizeof(QRgb)) == 0)
            continue;
        int x0 = 0;
        // Neither scan needs a bound, as memcmp has just found a difference in this row.
        while (was[x0] == now[x0])
            ++x0;
        int x1 = area.width() - 1;
        while (was[x1] == now[x1])
            --x1;
        left = std::min(left, area.left() + x0);
        right = std::max(right, area.left() + x1);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace pixelrows
