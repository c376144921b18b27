#include "view/Zoom.h"

#include "surface/Rounding.h"

#include <algorithm>
#include <cmath>

int ZoomStep(int level, int steps)
{
    // The level's place among the levels; one between two counts as the one below it.
    const int index = int(std::upper_bound(ZoomLevels.begin(), ZoomLevels.end(), level) - ZoomLevels.begin()) - 1;
    return ZoomLevels[std::size_t(std::clamp(index + steps, 0, int(ZoomLevels.size()) - 1))];
}

int WheelSteps::Add(int delta)
{
    if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0))
        rest_ = 0;
    rest_ += delta;
    const int steps = rest_ / 120;
    rest_ -= steps * 120;
    return steps;
}

ScrolledArea FitInArea(QSize area, QSize zoomed, int barExtent)
{
    ScrolledArea fit;
    // A bar along one side takes room from the other, which may then need its own.
    for (int pass = 0; pass < 2; ++pass) {
        fit.horizontal = zoomed.width() > area.width() - (fit.vertical ? barExtent : 0);
        fit.vertical = zoomed.height() > area.height() - (fit.horizontal ? barExtent : 0);
    }
    fit.viewport = QSize(std::max(1, area.width() - (fit.vertical ? barExtent : 0)),
                         std::max(1, area.height() - (fit.horizontal ? barExtent : 0)));
    return fit;
}

QSize ZoomedSize(const ViewTransform& view, QSize canvas)
{
    return QSize(int(std::ceil(canvas.width() * view.scale)), int(std::ceil(canvas.height() * view.scale)));
}

ViewTransform ZoomedAbout(const ViewTransform& view, int level, QPointF position, qreal ratio)
{
    if (level == 1)
        return {};
    // The canvas pixel under the pointer as the tools take it, and the point within it.
    const QPointF pixel = view.ToCanvas(position, ratio);
    const QPointF wanted(RoundHalfEven(pixel.x()), RoundHalfEven(pixel.y()));
    const QPointF point = (position - view.origin) / view.scale;
    ViewTransform next{double(level), position - point * level};
    next.origin = QPointF(std::round(next.origin.x()), std::round(next.origin.y()));
    // A whole pixel's move of the corner may be needed to keep that very pixel under it.
    for (int i = 0; i < 2 * level; ++i) {
        const QPointF at = next.ToCanvas(position, ratio);
        if (at == wanted)
            break;
        next.origin += QPointF(at.x() > wanted.x() ? 1 : at.x() < wanted.x() ? -1 : 0,
                               at.y() > wanted.y() ? 1 : at.y() < wanted.y() ? -1 : 0);
    }
    return next;
}

ViewTransform Held(const ViewTransform& view, QSize canvas, QSize viewport)
{
    if (view.scale == 1)
        return {};
    const QSize zoomed = ZoomedSize(view, canvas);
    const auto held = [](double origin, int zoomed, int shown) {
        const double offset = std::clamp(std::round(-origin), 0.0, double(std::max(0, zoomed - shown)));
        return -offset;
    };
    return {view.scale, QPointF(held(view.origin.x(), zoomed.width(), viewport.width()),
                                held(view.origin.y(), zoomed.height(), viewport.height()))};
}
