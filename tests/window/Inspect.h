#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// Reads a picture of the canvas, on screen at any scale or saved, in canvas pixels.
class Sampler {
public:
    // `image` shows canvas pixel (0, 0) at `origin`, each canvas pixel as scale x scale pixels.
    explicit Sampler(QImage image, int scale = 1, QPoint origin = {});

    bool Contains(QPoint p) const;
    // The colour without alpha, or -1 outside the picture.
    qint64 At(QPoint p) const;
    bool Is(QPoint p, QRgb colour) const { return At(p) == qint64(colour & 0xFFFFFF); }
    // True when a pixel of the colour lies within `reach` pixels of p, either way on each axis.
    bool Near(QPoint p, QRgb colour, int reach) const;

private:
    QImage image_;
    int scale_;
    QPoint origin_;
};

// A pixel that should show a colour, or have it within reach for curves that may fall a
// pixel either side.
struct Probe {
    QPoint at;
    QRgb colour;
    int reach = 0;
};

// The first probe that fails, described; empty when all hold.
QString Mismatch(const Sampler& picture, const QList<Probe>& probes);

// Checks a stroke of one colour drawn left to right: the pixels of that colour connected to
// `start` must fill exactly `bounds` with one pixel in each column, so it is unbroken and one
// pixel wide. Empty when it holds.
QString StrokeMismatch(const Sampler& picture, QPoint start, QRgb colour, const QRect& bounds);

// Checks a one-pixel outline of `box` in one colour, everything inside in another, and the ring
// just outside in a third. Empty when it holds.
QString BoxMismatch(const Sampler& picture, const QRect& box, QRgb outline, QRgb inside,
                    QRgb outside);

QString Describe(QPoint p);
