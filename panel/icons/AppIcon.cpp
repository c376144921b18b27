#include "panel/icons/AppIcon.h"

#include "panel/icons/PaintedIcon.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal Grid = 256;

void Paint(QPainter& painter, QSize size, QIcon::Mode, QIcon::State, int)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    painter.scale(side / Grid, side / Grid);
    PaintAppIcon(painter);
}

} // namespace

QList<QSize> AppIconSizes() { return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}; }

QIcon AppIcon() { return PaintedIcon({Paint, 0, AppIconSizes()}); }
