#include "surface/PixelMask.h"

#include <algorithm>

PixelMask::PixelMask(const QRect& rect)
    : rect_(rect), words_(rect.isEmpty() ? 0 : (rect.width() + 63) / 64),
      bits_(std::size_t(words_) * std::size_t(std::max(rect.height(), 0)))
{
}

void PixelMask::SetRun(int y, int x0, int x1)
{
    std::uint64_t* row = bits_.data() + std::size_t(y - rect_.top()) * std::size_t(words_);
    for (int x = x0 - rect_.left(); x <= x1 - rect_.left(); ++x)
        row[x >> 6] |= std::uint64_t(1) << (x & 63);
}

bool PixelMask::Test(int x, int y) const
{
    if (!rect_.contains(x, y))
        return false;
    const int dx = x - rect_.left();
    return bits_[std::size_t(y - rect_.top()) * std::size_t(words_) + std::size_t(dx >> 6)] >> (dx & 63) & 1;
}

PixelMask PixelMask::Cropped(const QRect& rect) const
{
    PixelMask cropped(rect & rect_);
    for (int y = cropped.rect_.top(); y <= cropped.rect_.bottom(); ++y)
        for (int x = cropped.rect_.left(); x <= cropped.rect_.right(); ++x)
            if (Test(x, y))
                cropped.SetRun(y, x, x);
    return cropped;
}

void PixelMask::Apply(QImage& image, QRgb colour) const
{
    const QRect area = rect_ & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (Test(x, y))
                line[x] = colour;
    }
}
