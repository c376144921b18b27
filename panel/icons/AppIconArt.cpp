#include "panel/icons/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Top to bottom across whatever it fills, as the SVG's gradients run.
QLinearGradient Downwards(const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void Blob(QPainter& p, QPointF centre, qreal radius, const QColor& fill)
{
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

} // namespace

void PaintAppIcon(QPainter& p)
{
    QPen outline(QColor(0x2a, 0x24, 0x20), 7);
    outline.setJoinStyle(Qt::RoundJoin);
    outline.setCapStyle(Qt::RoundCap);
    p.setPen(outline);

    // The palette board, with its thumb hole.
    QPainterPath board({124, 26});
    board.cubicTo({196, 22}, {244, 66}, {242, 122});
    board.cubicTo({240, 164}, {212, 186}, {180, 180});
    board.cubicTo({158, 176}, {146, 190}, {154, 208});
    board.cubicTo({164, 232}, {142, 246}, {112, 240});
    board.cubicTo({58, 230}, {14, 188}, {14, 132});
    board.cubicTo({14, 72}, {60, 30}, {124, 26});
    board.closeSubpath();
    board.addEllipse(QPointF(83, 132), 17, 17);
    board.setFillRule(Qt::OddEvenFill);
    p.setBrush(Downwards(QColor(0xe2, 0xb0, 0x74), QColor(0xbf, 0x84, 0x47)));
    p.drawPath(board);

    Blob(p, {82, 82}, 19, QColor(0xe0, 0x48, 0x3c));
    Blob(p, {134, 60}, 19, QColor(0xf4, 0xc0, 0x40));
    Blob(p, {186, 76}, 19, QColor(0x4c, 0xaf, 0x50));
    Blob(p, {212, 124}, 17, QColor(0x3a, 0x7c, 0xde));
    Blob(p, {100, 196}, 18, QColor(0x8e, 0x4f, 0xc6));

    // The brush across the board, its tip on the left.
    p.save();
    p.translate(110, 122);
    p.rotate(45);
    QPainterPath handle({80, -12});
    handle.lineTo(164, -8);
    handle.quadTo(175, 0, 164, 8);
    handle.lineTo(80, 12);
    handle.closeSubpath();
    p.setBrush(Downwards(QColor(0xd2, 0x92, 0x5a), QColor(0x9c, 0x62, 0x32)));
    p.drawPath(handle);
    p.setBrush(Downwards(QColor(0xe4, 0xe8, 0xee), QColor(0x8e, 0x98, 0xa6)));
    p.drawRoundedRect(QRectF(48, -18, 34, 36), 5, 5);
    QPainterPath tuft({0, 0});
    tuft.cubicTo({12, -8}, {22, -21}, {48, -20});
    tuft.lineTo(48, 20);
    tuft.cubicTo({22, 21}, {12, 8}, {0, 0});
    tuft.closeSubpath();
    p.setBrush(QColor(0x3a, 0x7c, 0xde));
    p.drawPath(tuft);
    p.restore();
}

QList<QSize> AppIconSizes() { return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}; }

void PaintAppIconAt(QPainter& painter, QSize size)
{
    constexpr qreal Grid = 256;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    painter.scale(side / Grid, side / Grid);
    PaintAppIcon(painter);
}
