#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

class QPainter;

// The application's icon for its windows (task bar, window switcher): the picture of
// resources/daub.svg, at the sizes the window system is offered as the build painted it, at any
// other size painted when first asked for.
QIcon AppIcon();
// The sizes the window system is offered.
QList<QSize> AppIconSizes();
// The picture on its 256 x 256 grid, the SVG's view box.
void PaintAppIcon(QPainter& painter);
// The picture in the middle of an image of the given size in device pixels.
void PaintAppIconAt(QPainter& painter, QSize size);
