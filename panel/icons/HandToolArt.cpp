#include "panel/icons/IconStyle.h"
#include "panel/icons/ToolIconArt.h"

#include <QPainter>

using namespace IconColour;

namespace {

// Lays the painter's x axis along a tool held at 45 degrees, its working end at the given point.
void HoldAt45(QPainter& p, QPointF tip)
{
    p.translate(tip);
    p.rotate(-45);
}

} // namespace

void Art::Pencil(QPainter& p, const IconStyle& s)
{
    p.save();
    HoldAt45(p, {2, 14});
    s.Draw(p, RoundedPolygon({{0, 0}, {4.5, -2.3}, {4.5, 2.3}}, 0.5), Paper);
    s.Draw(p, RoundedPolygon({{0, 0}, {1.8, -0.9}, {1.8, 0.9}}, 0.3), s.ink);
    s.Draw(p, RoundedBox({4.5, -2.3, 8, 4.6}, 0), Yellow);
    s.Draw(p, RoundedBox({12.5, -2.3, 1.8, 4.6}, 0.3), Metal);
    s.Draw(p, RoundedPolygon({{14.3, -2.3}, {16.6, -2.3}, {16.6, 2.3}, {14.3, 2.3}}), Red);
    p.restore();
}

void Art::Eraser(QPainter& p, const IconStyle& s)
{
    p.setPen(s.Outline());
    p.drawLine(QPointF(1.5, 14.5), QPointF(6, 14.5));
    p.save();
    p.translate(9.5, 7.5);
    p.rotate(-40);
    const QRectF block(-5.5, -3, 11, 6);
    s.Draw(p, RoundedBox(block), Red);
    s.Draw(p, RoundedBox(block.adjusted(4, 0, 0, 0)), Blue);
    p.restore();
}

void Art::PaintCan(QPainter& p, const IconStyle& s)
{
    QPainterPath stream({10.8, 7.5});
    stream.cubicTo({13.5, 7.5}, {13.5, 10}, {13.5, 12.5});
    s.Draw(p, ThickLine(stream, 1.6), Blue);
    s.Draw(p, RoundedBox({11.5, 12.5, 4, 2.5}, 1.25), Blue);

    p.save();
    p.translate(6.5, 8);
    p.rotate(40);
    QPainterPath handle({-4, -3});
    handle.cubicTo({-4, -8.5}, {4, -8.5}, {4, -3});
    p.setPen(s.Outline());
    p.setBrush(Qt::NoBrush);
    p.drawPath(handle);
    s.Draw(p, RoundedPolygon({{-4, -3}, {4, -3}, {3.2, 5}, {-3.2, 5}}), Metal);
    QPainterPath opening;
    opening.addEllipse(QPointF(0, -3), 4, 1.6);
    s.Draw(p, opening, Blue);
    p.restore();
}

void Art::Eyedropper(QPainter& p, const IconStyle& s)
{
    QPainterPath drop;
    drop.addEllipse(QPointF(2.5, 13.8), 1.3, 1.3);
    s.Draw(p, drop, Blue);
    p.save();
    HoldAt45(p, {3.5, 11.5});
    s.Draw(p, RoundedPolygon({{0, -0.6}, {3, -1.4}, {3, 1.4}, {0, 0.6}}, 0.4), Paper);
    const QRectF tube(3, -1.6, 6, 3.2);
    p.fillRect(tube.adjusted(0, 0, -3, 0), Blue);
    p.setPen(s.Outline());
    p.setBrush(Qt::NoBrush);
    p.drawPath(RoundedBox(tube, 0.5));
    s.Draw(p, RoundedBox({9, -2.6, 1.8, 5.2}, 0.5), Metal);
    s.Draw(p, RoundedBox({10.8, -2.2, 4.6, 4.4}, 2.2), Red);
    p.restore();
}

void Art::Brush(QPainter& p, const IconStyle& s)
{
    p.save();
    HoldAt45(p, {1.8, 14.2});
    s.Draw(p, RoundedPolygon({{8.5, -1.3}, {16.2, -1}, {16.2, 1}, {8.5, 1.3}}, 1), Wood);
    s.Draw(p, RoundedBox({5.5, -2, 3, 4}, 0.5), Metal);
    QPainterPath tuft({0, 0});
    tuft.cubicTo({1.5, -0.6}, {2.5, -2.6}, {5.5, -2.4});
    tuft.lineTo(5.5, 2.4);
    tuft.cubicTo({2.5, 2.6}, {1.5, 0.6}, {0, 0});
    s.Draw(p, tuft, Blue);
    p.restore();
}

void Art::SprayCan(QPainter& p, const IconStyle& s)
{
    s.Draw(p, RoundedBox({4.5, 2.5, 3, 3}, 0.5), Metal);
    s.Draw(p, RoundedBox({7.5, 3, 1.5, 1.5}, 0.3), Metal);
    s.Draw(p, RoundedBox({2.5, 5.5, 7, 9}), Red);
    s.Draw(p, RoundedBox({2.5, 8.5, 7, 3}, 0), Paper);
    p.setPen(Qt::NoPen);
    p.setBrush(s.ink);
    // Dots centred on pixels, so they stay dark rather than smeared at 16 px.
    for (const QPointF dot : {QPointF(11.5, 3.5), QPointF(13.5, 1.5), QPointF(13.5, 5.5),
                              QPointF(14.5, 3.5), QPointF(15.3, 0.7), QPointF(15.3, 6.5)})
        p.drawEllipse(dot, 0.6, 0.6);
}
