#include "view/DeviceRows.h"

#include "view/DevicePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A band drawn through the painter holds about this many bytes.
constexpr qsizetype BandBytes = 256 * 1024;

bool Whole(qreal v) { return v == std::floor(v) && std::abs(v) < (1 << 24); }

// A rectangle at least this large is written past the cache: the next frame's pixels, not
// these, are what the cache is wanted for, and a write that need not read first is quicker.
constexpr qsizetype StreamedPixels = 64 * 1024;

// A row copied to `to` with stores that go round the cache, a cache line at a time. A line
// that such stores write only in part is read back from memory to be completed: the row's
// lines cut by its ends are written through the cache.
void Stream(QRgb* to, const QRgb* from, std::size_t count)
{
#if defined(__SSE2__)
    constexpr std::size_t Line = 64 / sizeof(QRgb);
    const std::size_t misaligned = (reinterpret_cast<std::uintptr_t>(to) / sizeof(QRgb)) % Line;
    std::size_t i = std::min(count, (Line - misaligned) % Line);
    std::memcpy(to, from, i * sizeof(QRgb));
    for (; i + Line <= count; i += Line) {
        const auto* f = reinterpret_cast<const __m128i*>(from + i);
        const __m128i a = _mm_loadu_si128(f), b = _mm_loadu_si128(f + 1), c = _mm_loadu_si128(f + 2),
                      d = _mm_loadu_si128(f + 3);
        auto* t = reinterpret_cast<__m128i*>(to + i);
        _mm_stream_si128(t, a);
        _mm_stream_si128(t + 1, b);
        _mm_stream_si128(t + 2, c);
        _mm_stream_si128(t + 3, d);
    }
    std::memcpy(to + i, from + i, (count - i) * sizeof(QRgb));
#else
    std::memcpy(to, from, count * sizeof(QRgb));
#endif
}

} // namespace

DeviceRows::DeviceRows(QPainter& painter, QImage& band)
    : painter_(painter), band_(band), ratio_(painter.device()->devicePixelRatioF())
{
    QImage* image = DevicePixels::Writable(painter);
    const QTransform t = painter.deviceTransform();
    if (image && t.type() <= QTransform::TxScale && t.m11() == ratio_ && t.m22() == ratio_
        && Whole(t.dx()) && Whole(t.dy())) {
        bits_ = reinterpret_cast<QRgb*>(image->bits());
        stride_ = image->bytesPerLine() / qsizetype(sizeof(QRgb));
        shift_ = QPoint(int(t.dx()), int(t.dy()));
        reach_ = image->rect().translated(-shift_);
    }
}

void DeviceRows::Begin(const QRect& d)
{
    d_ = d;
    streamed_ = bits_ && qsizetype(d.width()) * d.height() >= StreamedPixels;
    if (bits_)
        return;
    const int rows = int(std::clamp<qsizetype>(BandBytes / (4 * qsizetype(d.width())), 1, d.height()));
    if (band_.width() < d.width() || band_.height() < rows)
        band_ = QImage(std::max(band_.width(), d.width()), std::max(band_.height(), rows),
                       QImage::Format_RGB32);
    bandTop_ = d.top();
    filled_ = 0;
}

void DeviceRows::Put(int y, const QRgb* row)
{
    const std::size_t bytes = std::size_t(d_.width()) * sizeof(QRgb);
    if (bits_) {
        if (streamed_)
            Stream(At(y), row, std::size_t(d_.width()));
        else
            std::memcpy(At(y), row, bytes);
        return;
    }
    std::memcpy(band_.scanLine(filled_++), row, bytes);
    if (filled_ == band_.height())
        Flush();
}

void DeviceRows::End()
{
#if defined(__SSE2__)
    // What went round the cache is in the image before anything reads it.
    if (streamed_)
        _mm_sfence();
#endif
    if (!bits_)
        Flush();
}

void DeviceRows::Flush()
{
    if (filled_ == 0)
        return;
    // The band's pixels are device pixels: drawn one to one, nearest as no smoothing asks.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.drawImage(QRectF(d_.left() / ratio_, bandTop_ / ratio_, d_.width() / ratio_, filled_ / ratio_),
                       band_, QRectF(0, 0, d_.width(), filled_));
    bandTop_ += filled_;
    filled_ = 0;
}
