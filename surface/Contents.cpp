#include "surface/Contents.h"

#include <algorithm>

void ShownRows::Uncover(QImage& image, QSize size, QRgb background)
{
    constexpr int Ahead = 64 / int(sizeof(QRgb));
    const int rows = std::min(size.height(), image.height());
    int target = std::min(image.width(), (size.width() + Ahead - 1) / Ahead * Ahead);
    int from = 0;
    // Rows known to be shown far enough need no look; new ones are filled as far as those.
    if (size.width() <= known_.width()) {
        from = std::min(known_.height(), rows);
        target = std::max(target, std::min(known_.width(), image.width()));
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = from; y < rows;) {
        const int shown = rows_[std::size_t(y)];
        int end = y + 1;
        while (end < rows && rows_[std::size_t(end)] == shown)
            ++end;
        // Rows that show as much are one block, filled as Qt fills a whole image.
        if (shown < target) {
            QImage block(bits + y * stride + qsizetype(shown) * 4, target - shown, end - y, stride,
                         QImage::Format_RGB32);
            block.fill(background);
            std::fill(rows_.begin() + y, rows_.begin() + end, target);
        }
        y = end;
    }
    if (from == 0)
        known_ = QSize(target, rows);
    else
        known_.setHeight(std::max(known_.height(), rows));
}
