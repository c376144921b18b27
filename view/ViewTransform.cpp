#include "view/ViewTransform.h"

#include "view/Pointer.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any screen, well inside int range, so that pixel sums cannot overflow.
constexpr double Reach = 1 << 28;

// A product of logical pixels and a ratio that should be whole, taken as whole when it is
// within rounding of it.
double Snapped(double v)
{
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-6 ? whole : v;
}

int Floor(double v) { return int(std::clamp(std::floor(Snapped(v)), -Reach, Reach)); }
int Ceil(double v) { return int(std::clamp(std::ceil(Snapped(v)), -Reach, Reach)); }

int FloorDivided(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

QRect LogicalToDevice(const QRect& r, qreal ratio)
{
    if (ratio == 1)
        return r;
    return QRect(QPoint(Floor(r.left() * ratio), Floor(r.top() * ratio)),
                 QPoint(Ceil((r.right() + 1) * ratio) - 1, Ceil((r.bottom() + 1) * ratio) - 1));
}

QRect DeviceToLogical(const QRect& r, qreal ratio)
{
    if (ratio == 1)
        return r;
    return QRect(QPoint(Floor(r.left() / ratio), Floor(r.top() / ratio)),
                 QPoint(Ceil((r.right() + 1) / ratio) - 1, Ceil((r.bottom() + 1) / ratio) - 1));
}

DeviceBlocks::DeviceBlocks(const ViewTransform& view, qreal ratio)
    : side_(std::max(Snapped(view.scale * ratio), 1.0 / 64)), whole_(side_ == std::floor(side_) && side_ >= 1),
      origin_(int(std::lround(std::clamp(Snapped(view.origin.x() * ratio), -Reach, Reach))),
              int(std::lround(std::clamp(Snapped(view.origin.y() * ratio), -Reach, Reach))))
{
}

int DeviceBlocks::Edge(int k) const
{
    return whole_ ? k * int(side_) : int(std::floor(k * side_));
}

int DeviceBlocks::PixelAt(int offset) const
{
    if (whole_)
        return FloorDivided(offset, int(side_));
    // The first block that ends past the offset, from an estimate a step or two off at most.
    int k = int(std::ceil((offset + 1) / side_)) - 1;
    while (Edge(k + 1) <= offset)
        ++k;
    while (Edge(k) > offset)
        --k;
    return k;
}

QRect DeviceBlocks::ToDevice(const QRect& r) const
{
    return QRect(QPoint(Column(r.left()), Row(r.top())),
                 QPoint(Column(r.right() + 1) - 1, Row(r.bottom() + 1) - 1));
}

QRect DeviceBlocks::ToCanvas(const QRect& device) const
{
    return QRect(QPoint(ColumnAt(device.left()), RowAt(device.top())),
                 QPoint(ColumnAt(device.right()), RowAt(device.bottom())));
}

QPointF ViewTransform::ToCanvas(QPointF position, qreal ratio) const
{
    if (IsIdentity())
        return PixelCoordinates(position, ratio);
    // The device pixel under the pointer, whose top-left corner the window system reports.
    const auto device = [ratio](double v) {
        return std::isfinite(v) ? Floor(v * ratio + 0.5) : 0;
    };
    const DeviceBlocks blocks(*this, ratio);
    return QPointF(blocks.ColumnAt(device(position.x())), blocks.RowAt(device(position.y())));
}

QRect ViewTransform::ToWidget(const QRect& r, qreal ratio) const
{
    if (IsIdentity())
        return r;
    return DeviceToLogical(DeviceBlocks(*this, ratio).ToDevice(r), ratio);
}

QRect ViewTransform::ToCanvas(const QRect& r, qreal ratio) const
{
    if (IsIdentity())
        return r;
    return DeviceBlocks(*this, ratio).ToCanvas(LogicalToDevice(r, ratio));
}

QRegion ViewTransform::ToWidget(const QRegion& region, qreal ratio) const
{
    if (IsIdentity())
        return region;
    return Mapped(region, [this, ratio](const QRect& r) { return ToWidget(r, ratio); });
}

QRegion ViewTransform::ToCanvas(const QRegion& region, qreal ratio) const
{
    if (IsIdentity())
        return region;
    return Mapped(region, [this, ratio](const QRect& r) { return ToCanvas(r, ratio); });
}

RepaintCosts ViewTransform::Price(const RepaintCosts& costs) const
{
    if (IsIdentity())
        return costs;
    return {int(std::lround(costs.rectangle / (scale * scale))), int(std::lround(costs.row / scale))};
}
