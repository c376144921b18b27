#pragma once

#include "view/ViewTransform.h"

#include <QPointF>
#include <QSize>

#include <array>

// The magnifications the canvas is shown at: each canvas pixel a square of that many logical
// pixels a side. Never below one: at 1:1 the whole canvas is on screen.
inline constexpr std::array<int, 10> ZoomLevels{1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// The level `steps` levels above `level`, below it when negative, held to the first and last.
int ZoomStep(int level, int steps);

// Whole steps from a wheel's deltas, 120 to a step: high-resolution wheels and touchpads send
// a fraction of a step at a time. A turn the other way starts afresh.
class WheelSteps {
public:
    int Add(int delta);

private:
    int rest_ = 0;
};

// How a zoomed canvas is shown in an area of the window: the part left for the view once the
// scroll bars are placed where the canvas is larger than what shows it.
struct ScrolledArea {
    QSize viewport;
    bool horizontal = false, vertical = false;
};
ScrolledArea FitInArea(QSize area, QSize zoomed, int barExtent);

// The view at `level` that keeps the canvas pixel under `position`, in the control, under it.
ViewTransform ZoomedAbout(const ViewTransform& view, int level, QPointF position, qreal ratio);
// The view moved as little as can be so that the canvas covers as much of the viewport as it
// can: no gap past an edge while the canvas reaches past the other, its corner at the top-left
// when it is the smaller. Whole logical pixels from the corner.
ViewTransform Held(const ViewTransform& view, QSize canvas, QSize viewport);
// The canvas's size in the control's pixels, through a view.
QSize ZoomedSize(const ViewTransform& view, QSize canvas);
