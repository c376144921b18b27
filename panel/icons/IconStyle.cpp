#include "panel/icons/IconStyle.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <vector>

QPen IconStyle::Outline() const
{
    QPen pen(ink, Weight);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void IconStyle::Draw(QPainter& painter, const QPainterPath& shape, const QColor& fill) const
{
    painter.setPen(Outline());
    painter.setBrush(fill);
    painter.drawPath(shape);
}

QPainterPath RoundedBox(const QRectF& box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QPainterPath RoundedPolygon(std::initializer_list<QPointF> corners, qreal radius)
{
    const std::vector<QPointF> points(corners);
    const std::size_t n = points.size();
    // The point a corner's rounding starts or ends at, on the edge towards a neighbour.
    const auto along = [radius](QPointF corner, QPointF neighbour) {
        const QLineF edge(corner, neighbour);
        return edge.pointAt(std::min(radius, edge.length() / 2) / edge.length());
    };
    QPainterPath path;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF corner = points[i];
        const QPointF in = along(corner, points[(i + n - 1) % n]);
        const QPointF out = along(corner, points[(i + 1) % n]);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        path.quadTo(corner, out);
    }
    path.closeSubpath();
    return path;
}

QPainterPath ThickLine(const QPainterPath& line, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}
