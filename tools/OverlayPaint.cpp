#include "tools/OverlayPaint.h"

#include <algorithm>
#include <cmath>

namespace {

// A laid copy holds about this many pixels; larger rectangles are laid in stripes.
constexpr int CopyPixels = 1 << 16;
// Up to this many pieces over a rectangle are cheaper filled one by one than laid.
constexpr std::size_t FewPieces = 8;

// Whether the pieces, which never overlap, fill the whole rectangle.
bool Covers(const std::vector<QRect>& pieces, const QRect& r)
{
    qsizetype area = 0;
    for (const QRect& piece : pieces)
        area += qsizetype(piece.width()) * piece.height();
    return area == qsizetype(r.width()) * r.height();
}

} // namespace

void OverlayPaint::Paint(QPainter& painter, const QImage& image, const QRegion& region,
                         std::initializer_list<Layer> layers)
{
    pieces_.resize(layers.size());
    const qreal ratio = painter.device()->devicePixelRatioF();
    // In whole device pixels a laid copy shows exactly what filling the overlay over the image
    // shows; between them, each fill keeps its own rounding.
    const bool laid = image.depth() == 32 && ratio == std::floor(ratio);
    for (const QRect& r : region) {
        // Clipped to one rectangle the engine copies and fills each row directly, where a clip
        // of many would have it walk every row's spans.
        painter.setClipRect(r);
        std::size_t pieces = 0, k = 0;
        for (const Layer& layer : layers) {
            Inside(*layer.runs, r, pieces_[k]);
            pieces += pieces_[k++].size();
        }
        if (pieces == 0) {
            painter.drawImage(r, image, r);
        } else if (laid && pieces > FewPieces && image.rect().contains(r)) {
            const int rows = std::max(1, CopyPixels / r.width());
            for (int top = r.top(); top <= r.bottom(); top += rows)
                PaintLaid(painter, image,
                          QRect(r.left(), top, r.width(), std::min(rows, r.bottom() - top + 1)),
                          layers);
        } else {
            // In whole device pixels a layer that covers the rectangle hides what lies below.
            std::size_t lowest = 0;
            for (std::size_t top = layers.size(); laid && top-- > 0;)
                if (Covers(pieces_[top], r)) {
                    lowest = top + 1;
                    break;
                }
            if (lowest == 0)
                painter.drawImage(r, image, r);
            k = 0;
            for (const Layer& layer : layers) {
                const QColor fill = ToQColor(layer.colour);
                if (k + 1 >= lowest)
                    for (const QRect& piece : pieces_[k])
                        painter.fillRect(piece, fill);
                ++k;
            }
        }
    }
}

void OverlayPaint::PaintLaid(QPainter& painter, const QImage& image, const QRect& area,
                             std::initializer_list<Layer> layers)
{
    const qsizetype pixels = qsizetype(area.width()) * area.height();
    if (copy_.isNull() || copy_.format() != image.format()
        || qsizetype(copy_.width()) * copy_.height() < pixels)
        copy_ = QImage(int(std::max<qsizetype>(pixels, CopyPixels)), 1, image.format());
    auto* const laid = reinterpret_cast<QRgb*>(copy_.bits());
    const int width = area.width();
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(area.top())) + area.left();
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int y = 0; y < area.height(); ++y, source += stride)
        std::copy_n(source, width, laid + qsizetype(y) * width);
    std::size_t k = 0;
    for (const Layer& layer : layers) {
        const QRgb colour = ToQRgb(layer.colour);
        for (const QRect& piece : pieces_[k]) {
            const QRect part = (piece & area).translated(-area.topLeft());
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::fill_n(laid + qsizetype(y) * width + part.left(), part.width(), colour);
        }
        ++k;
    }
    painter.drawImage(area, QImage(copy_.bits(), width, area.height(), width * 4, image.format()));
}
