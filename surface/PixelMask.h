#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

// One bit per pixel of a rectangle, rows padded to whole 64-bit words.
class PixelMask {
public:
    PixelMask() = default;
    explicit PixelMask(const QRect& rect);

    const QRect& Rect() const { return rect_; }
    void SetRun(int y, int x0, int x1);
    bool Test(int x, int y) const;
    // A compact copy of the bits inside the rectangle.
    PixelMask Cropped(const QRect& rect) const;
    // Paints every marked pixel that lies in the image with one colour.
    void Apply(QImage& image, QRgb colour) const;
    std::size_t Bytes() const { return bits_.capacity() * sizeof(std::uint64_t); }

private:
    QRect rect_;
    int words_ = 0; // per row
    std::vector<std::uint64_t> bits_;
};
