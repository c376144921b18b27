#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

class QPainter;

// The application's icon for its windows (task bar, window switcher): the picture of
// resources/daub.svg painted at whatever size is asked for. Nothing is drawn until then.
QIcon AppIcon();
// The sizes the window system is offered.
QList<QSize> AppIconSizes();
// The picture on its 256 x 256 grid, the SVG's view box.
void PaintAppIcon(QPainter& painter);
