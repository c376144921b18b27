#pragma once

#include "surface/Colour.h"
#include "tools/Runs.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <initializer_list>
#include <vector>

// Paints the canvas image over a region with the overlays' pixels on top, one rectangle of the
// region at a time, so that the engine copies and fills each directly.
class OverlayPaint {
public:
    // The pixels of one overlay, in its colour.
    struct Layer {
        const Runs* runs;
        Colour colour;
    };

    // The later layers lie over the earlier ones.
    void Paint(QPainter& painter, const QImage& image, const QRegion& region,
               std::initializer_list<Layer> layers);

private:
    // The pixels of `area` with the layers laid on them, drawn at once.
    void PaintLaid(QPainter& painter, const QImage& image, const QRect& area,
                   std::initializer_list<Layer> layers);

    std::vector<std::vector<QRect>> pieces_; // of each layer inside the rectangle being painted
    QImage copy_; // reused for the laid pixels
};
