#include "view/DevicePixels.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows asked for ahead of a copy; more would only push out of the cache what is still in use.
constexpr int PrefetchRows = 32;
// Rows up to this wide are copied pixel by pixel, cheaper than a call for so few.
constexpr int NarrowRow = 8;

bool OpaqueOrAlpha32(QImage::Format format)
{
    // An opaque pixel is the same 32 bits in each of these.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

bool Whole(qreal v) { return v == std::floor(v) && std::abs(v) < (1 << 24); }

int FloorDivided(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

QImage* DevicePixels::Writable(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    // A shared image would be copied on the first write, away from what the engine paints on.
    if (!OpaqueOrAlpha32(image->format()) || !image->isDetached() || painter.hasClipping()
        || painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return image;
}

std::optional<DevicePixels> DevicePixels::Of(QPainter& painter)
{
    QImage* image = Writable(painter);
    if (!image)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 || !Whole(t.m11())
        || !Whole(t.dx()) || !Whole(t.dy()))
        return std::nullopt;
    return DevicePixels(*image, int(t.m11()), QPoint(int(t.dx()), int(t.dy())));
}

DevicePixels::DevicePixels(QImage& image, int scale, QPoint shift)
    : bits_(reinterpret_cast<QRgb*>(image.bits())),
      stride_(image.bytesPerLine() / qsizetype(sizeof(QRgb))), scale_(scale), shift_(shift)
{
    // The canvas pixels whose device pixels all lie in the image.
    reach_ = QRect(QPoint(-FloorDivided(shift.x(), scale), -FloorDivided(shift.y(), scale)),
                   QPoint(FloorDivided(image.width() - shift.x(), scale) - 1,
                          FloorDivided(image.height() - shift.y(), scale) - 1));
}

void DevicePixels::Copy(const QImage& image, const QRect& r) const
{
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(r.top())) + r.left();
    QRgb* to = At(r.topLeft());
    const int width = r.width();
    for (int y = r.top(); y <= r.bottom(); ++y, source += stride) {
        if (scale_ == 1) {
            if (width <= NarrowRow)
                std::copy_n(source, width, to);
            else
                std::memcpy(to, source, std::size_t(width) * sizeof(QRgb));
            to += stride_;
            continue;
        }
        QRgb* const first = to;
        for (int x = 0; x < width; ++x, to += scale_)
            std::fill_n(to, scale_, source[x]);
        to = first + stride_;
        // The other device rows of this canvas row are the same.
        for (int k = 1; k < scale_; ++k, to += stride_)
            std::copy_n(first, width * scale_, to);
    }
}

void DevicePixels::Fill(const QRect& r, QRgb colour) const
{
    QRgb* to = At(r.topLeft());
    const int width = r.width() * scale_;
    const int rows = r.height() * scale_;
    if (width <= NarrowRow) {
        for (int y = rows; y > 0; --y, to += stride_)
            std::fill_n(to, width, colour);
        return;
    }
    // A wide row is filled once and copied to the others, which the library does many pixels
    // at a time.
    const QRgb* const first = to;
    std::fill_n(to, width, colour);
    for (int y = rows - 1; y > 0; --y)
        std::memcpy(to += stride_, first, std::size_t(width) * sizeof(QRgb));
}

void DevicePixels::Prefetch(const QImage& image, const QRect& r) const
{
    const int rows = std::min(r.height(), PrefetchRows);
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(r.top())) + r.left();
    const QRgb* to = At(r.topLeft());
    for (int y = 0; y < rows; ++y, source += stride, to += stride_ * scale_) {
        __builtin_prefetch(source);
        __builtin_prefetch(to, 1);
    }
}
