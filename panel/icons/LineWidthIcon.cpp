#include "panel/icons/LineWidthIcon.h"

#include "panel/icons/PaintedIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Side = 16; // the picture's side in logical pixels

// A tick in the picture's left part, where the check mark would stand.
void DrawCheck(QPainter& painter, qreal height, const QColor& ink, qreal unit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 1.6 * unit);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal mid = height / 2;
    QPainterPath tick(QPointF(1 * unit, mid));
    tick.lineTo(2.6 * unit, mid + 2 * unit);
    tick.lineTo(5.4 * unit, mid - 3 * unit);
    painter.drawPath(tick);
    painter.restore();
}

void Paint(QPainter& painter, QSize size, QIcon::Mode mode, QIcon::State state, int width)
{
    const qreal unit = std::min(size.width(), size.height()) / qreal(Side);
    const QPalette palette = QGuiApplication::palette();
    const bool highlighted = mode == QIcon::Active || mode == QIcon::Selected;
    const QColor ink = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                     highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    // Whole device pixels keep the line's edges sharp.
    const int thickness = std::max(1, int(std::lround(width * unit)));
    const int top = (size.height() - thickness) / 2;
    int left = int(std::lround(unit));
    const int right = size.width() - int(std::lround(unit));
    if (state == QIcon::On) {
        DrawCheck(painter, size.height(), ink, unit);
        left = int(std::lround(7 * unit));
    }
    painter.fillRect(QRect(left, top, right - left, thickness), ink);
}

} // namespace

QIcon LineWidthIcon(int width) { return PaintedIcon({Paint, width, {QSize(Side, Side)}}); }
