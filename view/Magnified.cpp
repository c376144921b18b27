#include "view/Magnified.h"

#include "view/DevicePixels.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A band drawn through the painter holds about this many bytes.
constexpr qsizetype BandBytes = 256 * 1024;

bool Whole(qreal v) { return v == std::floor(v) && std::abs(v) < (1 << 24); }

} // namespace

class Magnified::Rows {
public:
    Rows(QPainter& painter, QImage& band, qreal ratio) : painter_(painter), band_(band), ratio_(ratio)
    {
        QImage* image = DevicePixels::Writable(painter);
        const QTransform t = painter.deviceTransform();
        if (image && t.type() <= QTransform::TxScale && t.m11() == ratio && t.m22() == ratio
            && Whole(t.dx()) && Whole(t.dy())) {
            bits_ = reinterpret_cast<QRgb*>(image->bits());
            stride_ = image->bytesPerLine() / qsizetype(sizeof(QRgb));
            shift_ = QPoint(int(t.dx()), int(t.dy()));
            reach_ = image->rect().translated(-shift_);
        }
    }
    // The device pixels that can be painted, in the control's device pixels.
    QRect Reach(const QRect& wanted) const { return bits_ ? wanted & reach_ : wanted; }

    // Rows of the rectangle d come one by one from its top down.
    void Begin(const QRect& d)
    {
        d_ = d;
        if (bits_)
            return;
        const int rows = int(std::clamp<qsizetype>(BandBytes / (4 * qsizetype(d.width())), 1, d.height()));
        if (band_.width() < d.width() || band_.height() < rows)
            band_ = QImage(std::max(band_.width(), d.width()), std::max(band_.height(), rows),
                           QImage::Format_RGB32);
        bandTop_ = d.top();
        filled_ = 0;
    }
    void Put(int y, const QRgb* row)
    {
        const std::size_t bytes = std::size_t(d_.width()) * sizeof(QRgb);
        if (bits_) {
            std::memcpy(bits_ + qsizetype(y + shift_.y()) * stride_ + d_.left() + shift_.x(), row, bytes);
            return;
        }
        std::memcpy(band_.scanLine(filled_++), row, bytes);
        if (filled_ == band_.height())
            Flush();
    }
    void End()
    {
        if (!bits_)
            Flush();
    }

private:
    void Flush()
    {
        if (filled_ == 0)
            return;
        // The band's pixels are device pixels: drawn one to one, nearest as no smoothing asks.
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.drawImage(QRectF(d_.left() / ratio_, bandTop_ / ratio_, d_.width() / ratio_,
                                  filled_ / ratio_),
                           band_, QRectF(0, 0, d_.width(), filled_));
        bandTop_ += filled_;
        filled_ = 0;
    }

    QPainter& painter_;
    QImage& band_;
    qreal ratio_;
    QRgb* bits_ = nullptr;
    qsizetype stride_ = 0;
    QPoint shift_;
    QRect reach_;
    QRect d_;
    int bandTop_ = 0, filled_ = 0;
};

void Magnified::Paint(QPainter& painter, QSize size, const QImage& image, QSize canvas,
                      const ViewTransform& view, const QRegion& region,
                      std::initializer_list<OverlayPaint::Layer> layers, QRgb background)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const DeviceBlocks blocks(view, ratio);
    Rows rows(painter, band_, ratio);
    // Only the device pixels that are the control's own, and of those only what Qt asks for.
    const QRect own(0, 0, int(std::floor(size.width() * ratio + 1e-6)),
                    int(std::floor(size.height() * ratio + 1e-6)));
    QRegion device;
    for (const QRect& r : region)
        device += rows.Reach(LogicalToDevice(r, ratio) & own);
    const QTransform t = painter.deviceTransform();
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        device &= engine->systemClip().translated(-int(std::lround(t.dx())), -int(std::lround(t.dy())));
    const bool grid = view.scale >= GridLevel;
    for (const QRect& d : device)
        PaintDevice(rows, d, image, canvas, blocks, grid, layers, background);
}

void Magnified::PaintDevice(Rows& rows, const QRect& d, const QImage& image, QSize canvas,
                            const DeviceBlocks& blocks, bool grid,
                            std::initializer_list<OverlayPaint::Layer> layers, QRgb background)
{
    const std::size_t width = std::size_t(d.width());
    rows.Begin(d);
    const QRect inner = d & blocks.ToDevice(QRect(QPoint(), canvas));
    blank_.assign(width, background);
    if (inner.isEmpty()) {
        for (int y = d.top(); y <= d.bottom(); ++y)
            rows.Put(y, blank_.data());
        return rows.End();
    }
    // The columns' spans across the rectangle; what lies beside the canvas is background.
    const int k0 = blocks.ColumnAt(inner.left()), k1 = blocks.ColumnAt(inner.right());
    spans_.clear();
    for (int k = k0; k <= k1; ++k) {
        const int end = blocks.Column(k + 1);
        spans_.push_back({std::max(blocks.Column(k), inner.left()) - d.left(),
                          std::min(end, inner.right() + 1) - d.left(), end - 1 <= inner.right()});
    }
    row_.assign(width, background);
    gridRow_.assign(width, background);
    int y = d.top();
    for (; y < inner.top(); ++y)
        rows.Put(y, blank_.data());
    const int j0 = blocks.RowAt(inner.top()), j1 = blocks.RowAt(inner.bottom());
    firsts_.clear();
    for (const OverlayPaint::Layer& layer : layers)
        firsts_.push_back(std::size_t(
            std::lower_bound(layer.runs->begin(), layer.runs->end(), j0,
                             [](const QRect& run, int row) { return run.bottom() < row; })
            - layer.runs->begin()));
    for (int j = j0; j <= j1; ++j) {
        Compose(image, j, k0, layers);
        const int end = blocks.Row(j + 1);
        const bool edgeShows = grid && end - 1 <= inner.bottom();
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            const Span& s = spans_[i];
            const QRgb c = pixels_[i];
            std::fill(row_.begin() + s.from, row_.begin() + s.to, c);
            if (grid && s.edge)
                row_[std::size_t(s.to - 1)] = c ^ GridFlip;
            if (edgeShows)
                std::fill(gridRow_.begin() + s.from, gridRow_.begin() + s.to, c ^ GridFlip);
        }
        const int last = std::min(end, inner.bottom() + 1);
        for (; y < last; ++y)
            rows.Put(y, edgeShows && y == end - 1 ? gridRow_.data() : row_.data());
    }
    for (; y <= d.bottom(); ++y)
        rows.Put(y, blank_.data());
    rows.End();
}

void Magnified::Compose(const QImage& image, int j, int k0,
                        std::initializer_list<OverlayPaint::Layer> layers)
{
    const std::size_t count = spans_.size();
    pixels_.resize(count);
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(j)) + k0;
    std::copy_n(source, count, pixels_.begin());
    const int k1 = k0 + int(count) - 1;
    // The rows come down the rectangle, so each layer's first run that can reach them only
    // moves on; the runs of one band share its rows.
    std::size_t n = 0;
    for (const OverlayPaint::Layer& layer : layers) {
        const Runs& runs = *layer.runs;
        std::size_t& first = firsts_[n++];
        while (first < runs.size() && runs[first].bottom() < j)
            ++first;
        if (first == runs.size() || runs[first].top() > j)
            continue;
        const QRgb colour = ToQRgb(layer.colour);
        const int top = runs[first].top();
        for (std::size_t k = first; k < runs.size() && runs[k].top() == top; ++k) {
            const int from = std::max(runs[k].left(), k0), to = std::min(runs[k].right(), k1);
            if (from <= to)
                std::fill(pixels_.begin() + (from - k0), pixels_.begin() + (to - k0 + 1), colour);
        }
    }
}
