#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>

class QPainter;

// An icon painted in code at whatever device size is asked for, so that it stays sharp at any
// device pixel ratio; nothing is drawn until it is first shown.
struct IconArt {
    // Paints into a transparent image of the given size in device pixels.
    using Paint = void (*)(QPainter& painter, QSize size, QIcon::Mode mode, QIcon::State state,
                           int arg);
    Paint paint;
    int arg = 0;
    QList<QSize> sizes; // in logical pixels
    // The same picture painted by the build at a size in device pixels, in every mode and
    // state, or a null image where it painted none.
    QImage (*prepainted)(QSize size) = nullptr;
};
QIcon PaintedIcon(IconArt art);
