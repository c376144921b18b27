#pragma once

#include <QImage>

// The tool strip's pictures at the sizes it shows at scales 1, 1.5 and 2, painted in the default
// theme's outline when the program is built, so that start-up need not paint them. A null image
// where none was painted for that button, size and outline.
QImage Prepainted(int buttonIndex, QSize size, QRgb ink);

// What the build painted, premultiplied ARGB, row by row.
namespace prepainted {
struct Picture {
    int buttonIndex;
    int side;
    const QRgb* pixels;
};
extern const QRgb Ink;
extern const Picture Pictures[];
extern const int Count;
} // namespace prepainted
