#include "view/ViewTransform.h"

#include "view/Pointer.h"

#include <cmath>

namespace {

int Floor(double v) { return int(std::floor(v)); }
int Ceil(double v) { return int(std::ceil(v)); }

// Rectangles mapped one by one may overlap where they meet: the region joins them.
template <typename Map>
QRegion Mapped(const QRegion& region, Map map)
{
    QRegion mapped;
    for (const QRect& r : region)
        mapped += map(r);
    return mapped;
}

} // namespace

QPointF ViewTransform::ToCanvas(QPointF position, qreal devicePixelRatio) const
{
    // A canvas pixel holds scale times as many device pixels a side as a logical pixel does.
    return PixelCoordinates((position - origin) / scale, devicePixelRatio * scale);
}

QRect ViewTransform::ToWidget(const QRect& r) const
{
    if (IsIdentity())
        return r;
    return QRect(QPoint(Floor(origin.x() + scale * r.left()), Floor(origin.y() + scale * r.top())),
                 QPoint(Ceil(origin.x() + scale * (r.right() + 1)) - 1,
                        Ceil(origin.y() + scale * (r.bottom() + 1)) - 1));
}

QRect ViewTransform::ToCanvas(const QRect& r) const
{
    if (IsIdentity())
        return r;
    return QRect(QPoint(Floor((r.left() - origin.x()) / scale), Floor((r.top() - origin.y()) / scale)),
                 QPoint(Ceil((r.right() + 1 - origin.x()) / scale) - 1,
                        Ceil((r.bottom() + 1 - origin.y()) / scale) - 1));
}

QRegion ViewTransform::ToWidget(const QRegion& region) const
{
    if (IsIdentity())
        return region;
    return Mapped(region, [this](const QRect& r) { return ToWidget(r); });
}

QRegion ViewTransform::ToCanvas(const QRegion& region) const
{
    if (IsIdentity())
        return region;
    return Mapped(region, [this](const QRect& r) { return ToCanvas(r); });
}

RepaintCosts ViewTransform::Price(const RepaintCosts& costs) const
{
    if (IsIdentity())
        return costs;
    return {int(std::lround(costs.rectangle / (scale * scale))), int(std::lround(costs.row / scale))};
}
