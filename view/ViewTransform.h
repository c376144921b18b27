#pragma once

#include "view/Runs.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>

// How the canvas lies in the control that shows it: each canvas pixel a square of `scale`
// logical pixels a side, the canvas's top-left corner at `origin` in the control. The identity
// lays one canvas pixel on each logical pixel from the control's top-left corner.
//
// On the screen every canvas pixel is a block of whole device pixels: with s = scale x the
// device pixel ratio, the canvas's corner at `origin` rounded to a device pixel, canvas column k
// begins floor(k s) device pixels right of it, and so does row k below it. The blocks are fixed
// to the canvas, so where s is not whole their uneven widths move with it and never shimmer.
struct ViewTransform {
    double scale = 1;
    QPointF origin;

    bool IsIdentity() const { return scale == 1 && origin.x() == 0 && origin.y() == 0; }
    bool operator==(const ViewTransform&) const = default;

    // A pointer position in the control, in the canvas's pixel coordinates (whole numbers at
    // pixel centres). At the identity, the centre of the device pixel under it, so that rounding
    // finds the canvas pixel that device pixel shows; through any other view, the centre of the
    // canvas pixel whose block holds that device pixel, as at the identity on a plain screen.
    QPointF ToCanvas(QPointF position, qreal devicePixelRatio) const;
    // The control's pixels that show any of the canvas pixels in r.
    QRect ToWidget(const QRect& r, qreal devicePixelRatio = 1) const;
    QRegion ToWidget(const QRegion& region, qreal devicePixelRatio = 1) const;
    // The canvas pixels that any of the control's pixels in r show.
    QRect ToCanvas(const QRect& r, qreal devicePixelRatio = 1) const;
    QRegion ToCanvas(const QRegion& region, qreal devicePixelRatio = 1) const;
    // What a repaint's rectangle costs in canvas pixels, from what it costs in the control's:
    // a canvas pixel is scale x scale of them, and a canvas row scale rows.
    RepaintCosts Price(const RepaintCosts& costs) const;
};

// The blocks of device pixels that show the canvas pixels, in device pixels from the control's
// top-left corner.
class DeviceBlocks {
public:
    DeviceBlocks(const ViewTransform& view, qreal devicePixelRatio);

    // The device pixel of the canvas's corner.
    QPoint Origin() const { return origin_; }
    // The device pixels of every block's side when that is whole, else 0.
    int WholeSide() const { return whole_ ? int(side_) : 0; }
    // Where column (row) k's block begins; the next one's beginning ends it.
    int Column(int k) const { return origin_.x() + Edge(k); }
    int Row(int k) const { return origin_.y() + Edge(k); }
    // The canvas column (row) whose block holds a device column (row).
    int ColumnAt(int device) const { return PixelAt(device - origin_.x()); }
    int RowAt(int device) const { return PixelAt(device - origin_.y()); }
    // The device pixels of the canvas pixels in r, and the canvas pixels of the device ones.
    QRect ToDevice(const QRect& r) const;
    QRect ToCanvas(const QRect& device) const;

private:
    int Edge(int k) const;
    int PixelAt(int offset) const;

    double side_; // device pixels a canvas pixel spans, on average
    bool whole_;
    QPoint origin_;
};

// The device pixels a rectangle of logical pixels touches, and the logical pixels that touch
// a rectangle of device pixels.
QRect LogicalToDevice(const QRect& r, qreal devicePixelRatio);
QRect DeviceToLogical(const QRect& r, qreal devicePixelRatio);
