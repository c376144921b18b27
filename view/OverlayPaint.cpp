#include "view/OverlayPaint.h"

#include "view/DevicePixels.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the pieces, which never overlap, fill the whole rectangle.
bool Covers(const std::vector<QRect>& pieces, const QRect& r)
{
    qsizetype area = 0;
    for (const QRect& piece : pieces)
        area += qsizetype(piece.width()) * piece.height();
    return area == qsizetype(r.width()) * r.height();
}

// The parts of the runs inside r, band by band. The rectangles of a region come down its rows,
// so the first run that can reach r only ever moves on: `first` keeps it from one to the next.
void Cut(const Runs& runs, std::size_t& first, const QRect& r, std::vector<QRect>& pieces)
{
    pieces.clear();
    while (first < runs.size() && runs[first].bottom() < r.top())
        ++first;
    for (std::size_t k = first; k < runs.size() && runs[k].top() <= r.bottom(); ++k) {
        const QRect& run = runs[k];
        if (run.right() < r.left() || run.left() > r.right())
            continue;
        pieces.emplace_back(QPoint(std::max(run.left(), r.left()), std::max(run.top(), r.top())),
                            QPoint(std::min(run.right(), r.right()),
                                   std::min(run.bottom(), r.bottom())));
    }
}

} // namespace

void OverlayPaint::Paint(QPainter& painter, const QImage& image, const QRegion& region,
                         std::initializer_list<Layer> layers)
{
    pieces_.resize(layers.size());
    firsts_.assign(layers.size(), 0);
    const std::optional<DevicePixels> device =
        image.format() == QImage::Format_RGB32 ? DevicePixels::Of(painter) : std::nullopt;
    // Where the device's pixels can be written: inside both the device and the image.
    const QRect reach = device ? device->Reach() & image.rect() : QRect();
    const auto direct = [&](const QRect& r) { return device && DevicePixels::Within(r, reach); };
    // In whole device pixels a layer that covers a rectangle hides what lies below; between
    // them each fill keeps its own rounding.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const bool whole = ratio == std::floor(ratio);
    const QRect* const end = region.end();
    bool nextWritten = false;
    for (const QRect* at = region.begin(); at != end; ++at) {
        const QRect& r = *at;
        const bool written = at == region.begin() ? direct(r) : nextWritten;
        nextWritten = at + 1 != end && direct(at[1]);
        std::size_t k = 0;
        for (const Layer& layer : layers) {
            if (written)
                Cut(*layer.runs, firsts_[k], r, pieces_[k]);
            else
                Inside(*layer.runs, r, pieces_[k]);
            ++k;
        }
        std::size_t lowest = 0;
        for (std::size_t top = layers.size(); whole && top-- > 0;)
            if (!pieces_[top].empty() && Covers(pieces_[top], r)) {
                lowest = top + 1;
                break;
            }
        if (written) {
            // The rows of the next rectangle are far from these: they are fetched meanwhile.
            if (nextWritten)
                device->Prefetch(image, at[1]);
            if (lowest == 0)
                device->Copy(image, r);
            k = 0;
            for (const Layer& layer : layers) {
                if (k + 1 >= lowest)
                    for (const QRect& piece : pieces_[k])
                        device->Fill(piece, ToQRgb(layer.colour));
                ++k;
            }
            continue;
        }
        // Clipped to one rectangle the engine copies and fills each row directly, where a clip
        // of many would have it walk every row's spans.
        painter.setClipRect(r);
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

bool OverlayPaint::Fill(QPainter& painter, const QRegion& region, QSize canvas, Colour colour)
{
    const std::optional<DevicePixels> device = DevicePixels::Of(painter);
    if (!device)
        return false;
    const QRect reach = device->Reach() & QRect(QPoint(), canvas);
    for (const QRect& r : region)
        if (!DevicePixels::Within(r, reach))
            return false;
    for (const QRect& r : region)
        device->Fill(r, ToQRgb(colour));
    return true;
}
