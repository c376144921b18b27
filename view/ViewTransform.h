#pragma once

#include "view/Runs.h"

#include <QPointF>
#include <QRect>
#include <QRegion>

// How the canvas lies in the control that shows it: each canvas pixel a square of `scale`
// logical pixels a side, the canvas's top-left corner at `origin` in the control. The identity
// lays one canvas pixel on each logical pixel from the control's top-left corner.
struct ViewTransform {
    double scale = 1;
    QPointF origin;

    bool IsIdentity() const { return scale == 1 && origin.x() == 0 && origin.y() == 0; }

    // A pointer position in the control, in the canvas's pixel coordinates (whole numbers at
    // pixel centres): the centre of the device pixel under it, so that rounding finds the
    // canvas pixel that device pixel shows.
    QPointF ToCanvas(QPointF position, qreal devicePixelRatio) const;
    // The control's pixels that show any of the canvas pixels in r.
    QRect ToWidget(const QRect& r) const;
    QRegion ToWidget(const QRegion& region) const;
    // The canvas pixels that any of the control's pixels in r show.
    QRect ToCanvas(const QRect& r) const;
    QRegion ToCanvas(const QRegion& region) const;
    // What a repaint's rectangle costs in canvas pixels, from what it costs in the control's:
    // a canvas pixel is scale x scale of them, and a canvas row scale rows.
    RepaintCosts Price(const RepaintCosts& costs) const;
};
