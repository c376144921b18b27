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
    for (int y = from; y < rows; ++y) {
        int& shown = rows_[std::size_t(y)];
        if (shown >= target)
            continue;
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + shown, line + target, background);
        shown = target;
    }
    if (from == 0)
        known_ = QSize(target, rows);
    else
        known_.setHeight(std::max(known_.height(), rows));
}
