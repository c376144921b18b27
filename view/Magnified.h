#pragma once

#include "view/DeviceRows.h"
#include "view/OverlayPaint.h"
#include "view/ViewTransform.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>

#include <initializer_list>
#include <vector>

// From this magnification on, a grid of one device pixel shows between canvas pixels.
inline constexpr int GridLevel = 8;
// What a grid pixel shows: its canvas pixel's colour with the top bit of each channel flipped,
// 128 levels away in every channel, so that it shows on any colour, mid-grey included.
inline constexpr QRgb GridFlip = 0x808080;

// Paints the canvas through a view that magnifies it: each canvas pixel its block of device
// pixels (see DeviceBlocks), the overlays' pixels on top, and from GridLevel on each block's
// last device column and row in the grid's colour. Only the region asked for is painted, row
// by row, straight into the device's pixels where they can be written, else a few rows at a
// time through the painter: there is never a magnified copy of the canvas.
class Magnified {
public:
    // The region is in the control's logical pixels, the control `size` of them; the canvas
    // shows the image's first `canvas` pixels, and the background lies beyond them.
    void Paint(QPainter& painter, QSize size, const QImage& image, QSize canvas,
               const ViewTransform& view, const QRegion& region,
               std::initializer_list<OverlayPaint::Layer> layers, QRgb background);

private:
    void PaintDevice(DeviceRows& rows, const QRect& d, const QImage& image, QSize canvas,
                     const DeviceBlocks& blocks, bool grid,
                     std::initializer_list<OverlayPaint::Layer> layers, QRgb background);
    // The canvas row's colours across its device columns, blocks of `side` device pixels when
    // that is whole (else 0), each block's last column in the grid's colour when asked; the
    // next row's colours, when there is one, are fetched from memory meanwhile.
    void Expand(const QRgb* colours, const QRgb* next, QRgb* row, int side, bool grid) const;
    // Canvas row j's colours from column k0 on: the image's, the overlays' pixels on top.
    const QRgb* Compose(const QImage& image, int j, int k0,
                        std::initializer_list<OverlayPaint::Layer> layers);

    // Of the rectangle being painted: each visible canvas column's device columns, from its
    // first to past its last, and whether its block's last column shows.
    struct Span {
        int from, to;
        bool edge;
    };
    std::vector<Span> spans_;
    std::vector<std::size_t> firsts_; // of each layer, its first run not yet passed
    std::vector<QRgb> pixels_;        // of a canvas row
    std::vector<QRgb> row_, gridRow_, blank_; // device rows
    QImage band_; // for a painter whose pixels cannot be written directly
};
