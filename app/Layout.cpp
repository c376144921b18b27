#include "app/Layout.h"

#include <algorithm>
#include <cmath>

int Twips::X(double twips) const { return int(std::lround(twips / perPixelX)); }
int Twips::Y(double twips) const { return int(std::lround(twips / perPixelY)); }

QRect Twips::Rect(int left, int top, int width, int height) const
{
    return QRect(X(left), Y(top), X(width), Y(height));
}

QString Title(const QString& docName, QSize canvas, int zoom)
{
    const QString title = docName + " - " + QString::number(canvas.width()) + "x"
                          + QString::number(canvas.height());
    return zoom == 1 ? title : title + " - " + QString::number(zoom * 100) + "%";
}

FormLayout LayOut(QSize form, const Twips& twips, const QString& docName)
{
    const double outerWidth = form.width() * twips.perPixelX;
    const double outerHeight = form.height() * twips.perPixelY;
    // The canvas reaches from the left edge to the band, over the window's whole height; its
    // size is read back in whole pixels.
    const double canvasTwips = outerWidth - Design::BandWidth;
    const int w = std::max(1, int(std::floor(canvasTwips / twips.perPixelX)));
    const int h = std::max(1, int(std::floor(outerHeight / twips.perPixelY)));

    FormLayout layout;
    layout.canvas = QSize(w, h);
    const int bandLeft = std::max(0, int(std::floor(canvasTwips / twips.perPixelX)));
    layout.toolbar = QRect(bandLeft, 0, twips.X(Design::Toolbar1.width), form.height());
    const QRect frame = twips.Rect(Design::Frame1.left, Design::Frame1.top, Design::Frame1.width,
                                   Design::Frame1.height);
    layout.frame = QRect(QPoint(layout.toolbar.left(), frame.top()), frame.size());
    layout.picture2Height = frame.height();
    layout.title = Title(docName, layout.canvas);
    return layout;
}

QSize MinimumFormSize(const Twips& twips)
{
    const int width = int(std::ceil(Design::BandWidth / twips.perPixelX)) + 1;
    const int height = twips.Y(Design::Frame1.top) + twips.Y(Design::Frame1.height);
    return QSize(width, height);
}
