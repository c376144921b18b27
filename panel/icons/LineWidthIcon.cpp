#include "panel/icons/LineWidthIcon.h"

#include "panel/icons/PaintedIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Side = 16; // the picture's side in logical pixels

void Paint(QPainter& painter, QSize size, QIcon::Mode mode, QIcon::State, int width)
{
    const qreal unit = std::min(size.width(), size.height()) / qreal(Side);
    const QPalette palette = QGuiApplication::palette();
    const bool highlighted = mode == QIcon::Active || mode == QIcon::Selected;
    const QColor ink = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                     highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    // Whole device pixels keep the line's edges sharp.
    const int thickness = std::max(1, int(std::lround(width * unit)));
    const int top = (size.height() - thickness) / 2;
    const int left = int(std::lround(unit));
    const int right = size.width() - int(std::lround(unit));
    painter.fillRect(QRect(left, top, right - left, thickness), ink);
}

} // namespace

QIcon LineWidthIcon(int width) { return PaintedIcon({Paint, width, {QSize(Side, Side)}}); }
