#pragma once

#include "surface/Colour.h"
#include "view/Runs.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <initializer_list>
#include <vector>

// Paints the canvas image over a region with the overlays' pixels on top, one rectangle of the
// region at a time: straight into the device's pixels where they can be written so, else
// through the painter, clipped to the rectangle.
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
    // Paints the region of a canvas of the given size all in one colour, as Paint would paint
    // an image of that colour, when every rectangle can be written straight into the device's
    // pixels; else paints nothing and says so.
    static bool Fill(QPainter& painter, const QRegion& region, QSize canvas, Colour colour);

private:
    std::vector<std::vector<QRect>> pieces_; // of each layer inside the rectangle being painted
    std::vector<std::size_t> firsts_;         // of each layer, its first run not yet passed
};
