#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

// The pixels of the image a painter paints on, written directly. Where the painter lays whole
// device pixels over each canvas pixel onto a 32-bit image, copying an opaque image's rows and
// filling rectangles there is all its engine would do, without what it spends on each call and
// each clip.
class DevicePixels {
public:
    // The painter's image, when it can be written so: a raster image of opaque 32-bit pixels, no
    // one else's copy of it, and a transform that is a whole scale and a whole shift.
    static std::optional<DevicePixels> Of(QPainter& painter);
    // The image the painter paints on, when its pixels can be written directly whatever the
    // transform: a raster image of opaque 32-bit pixels, no one else's copy of it, painted on
    // with no clip of the painter's own, fully opaque and over what is there.
    static QImage* Writable(QPainter& painter);

    // Whether the rectangle, in the painter's coordinates, falls inside the image.
    bool Holds(const QRect& r) const { return Within(r, reach_); }
    // The canvas pixels whose device pixels all lie in the image.
    const QRect& Reach() const { return reach_; }
    // Whether r lies inside outer; r is never empty, as a region's rectangles never are.
    static bool Within(const QRect& r, const QRect& outer)
    {
        return r.left() >= outer.left() && r.right() <= outer.right() && r.top() >= outer.top()
               && r.bottom() <= outer.bottom();
    }
    // The pixels of an opaque 32-bit image in r, to r.
    void Copy(const QImage& image, const QRect& r) const;
    void Fill(const QRect& r, QRgb colour) const;
    // Asks for the first rows that copying r will touch, ahead of the copy.
    void Prefetch(const QImage& image, const QRect& r) const;

private:
    DevicePixels(QImage& image, int scale, QPoint shift);
    // The first device pixel of a canvas pixel.
    QRgb* At(QPoint p) const
    {
        return bits_ + qsizetype(p.y() * scale_ + shift_.y()) * stride_ + p.x() * scale_ + shift_.x();
    }

    QRgb* bits_;
    qsizetype stride_; // in pixels
    int scale_;
    QPoint shift_;
    QRect reach_;
};
