#pragma once

#include <QImage>

// The tool strip's pictures at the sizes it shows at scales 1, 1.5 and 2, painted in the default
// theme's outline when the program is built, so that start-up need not paint them. A null image
// where none was painted for that button, size and outline.
QImage Prepainted(int buttonIndex, QSize size, QRgb ink);

// The window icon at each of its sizes, painted when the program is built; a null image at
// another size.
QImage PrepaintedAppIcon(QSize size);

// What the build painted, premultiplied ARGB, row by row; the window icon's pictures have
// button index 0.
namespace prepainted {
struct Picture {
    int buttonIndex;
    int side;
    const QRgb* pixels;
};
extern const QRgb Ink;
extern const Picture Pictures[];
extern const int Count;
extern const Picture AppIcons[];
extern const int AppIconCount;
} // namespace prepainted
