#include "view/Magnified.h"

#include "view/DeviceRows.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The colours in a cache line.
constexpr std::size_t LineColours = 64 / sizeof(QRgb);

// Each colour across `Side` device pixels, the side known to the compiler.
template <int Side>
void Spread(const QRgb* colours, std::size_t count, QRgb* out)
{
    for (std::size_t i = 0; i < count; ++i)
        for (int t = 0; t < Side; ++t)
            out[i * Side + t] = colours[i];
}

template <int Side>
void Blocks(const QRgb* colours, std::size_t count, QRgb* out)
{
    Spread<Side>(colours, count, out);
}

#if defined(__SSE2__)
// Four colours at a time, spread over the blocks of two, three or six pixels by shuffles.
template <int Side, int... Picks>
void Shuffled(const QRgb* colours, std::size_t count, QRgb* out)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, out += 4 * Side) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
        int k = 0;
        ((_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k++), _mm_shuffle_epi32(v, Picks))), ...);
    }
    Spread<Side>(colours + i, count - i, out);
}

constexpr int Pick(int a, int b, int c, int d) { return a | b << 2 | c << 4 | d << 6; }

template <>
void Blocks<2>(const QRgb* colours, std::size_t count, QRgb* out)
{
    Shuffled<2, Pick(0, 0, 1, 1), Pick(2, 2, 3, 3)>(colours, count, out);
}

template <>
void Blocks<3>(const QRgb* colours, std::size_t count, QRgb* out)
{
    Shuffled<3, Pick(0, 0, 0, 1), Pick(1, 1, 2, 2), Pick(2, 3, 3, 3)>(colours, count, out);
}

template <>
void Blocks<6>(const QRgb* colours, std::size_t count, QRgb* out)
{
    Shuffled<6, Pick(0, 0, 0, 0), Pick(0, 0, 1, 1), Pick(1, 1, 1, 1), Pick(2, 2, 2, 2),
             Pick(2, 2, 3, 3), Pick(3, 3, 3, 3)>(colours, count, out);
}

// Blocks of four pixels, or of any multiple of four, take one store for each four.
void Quads(const QRgb* colours, std::size_t count, int side, QRgb* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const __m128i v = _mm_set1_epi32(int(colours[i]));
        for (int t = 0; t < side; t += 4, out += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    }
}
#endif

void Blocks(const QRgb* colours, std::size_t count, int side, QRgb* out)
{
    switch (side) {
    case 2:
        return Blocks<2>(colours, count, out);
    case 3:
        return Blocks<3>(colours, count, out);
    case 6:
        return Blocks<6>(colours, count, out);
    default:
#if defined(__SSE2__)
        if (side % 4 == 0)
            return Quads(colours, count, side, out);
#endif
        for (std::size_t i = 0; i < count; ++i)
            out = std::fill_n(out, side, colours[i]);
    }
}

} // namespace

void Magnified::Paint(QPainter& painter, QSize size, const QImage& image, QSize canvas,
                      const ViewTransform& view, const QRegion& region,
                      std::initializer_list<OverlayPaint::Layer> layers, QRgb background)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const DeviceBlocks blocks(view, ratio);
    DeviceRows rows(painter, band_);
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

void Magnified::PaintDevice(DeviceRows& rows, const QRect& d, const QImage& image, QSize canvas,
                            const DeviceBlocks& blocks, bool grid,
                            std::initializer_list<OverlayPaint::Layer> layers, QRgb background)
{
    const std::size_t width = std::size_t(d.width());
    rows.Begin(d);
    const QRect inner = d & blocks.ToDevice(QRect(QPoint(), canvas));
    blank_.assign(width, background);
    int y = d.top();
    if (inner.isEmpty()) {
        for (; y <= d.bottom(); ++y)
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
    const std::size_t from = std::size_t(inner.left() - d.left()), to = std::size_t(inner.right() + 1 - d.left());
    // Beside the canvas the rows keep the window's colour.
    row_.assign(width, background);
    gridRow_.assign(width, background);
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
        const int end = blocks.Row(j + 1), last = std::min(end, inner.bottom() + 1);
        // The block's row is made once, in the cache, and copied to each of its device rows.
        QRgb* first = row_.data();
        const QRgb* next = j < j1 ? reinterpret_cast<const QRgb*>(image.constScanLine(j + 1)) + k0 : nullptr;
        Expand(Compose(image, j, k0, layers), next, first, blocks.WholeSide(), grid);
        const bool edgeShows = grid && end - 1 <= inner.bottom();
        if (edgeShows) {
            // The grid's row: every pixel of the canvas flipped, those on the grid's columns
            // already are.
            for (std::size_t x = from; x < to; ++x)
                gridRow_[x] = first[x] ^ GridFlip;
            for (const Span& s : spans_)
                if (s.edge)
                    gridRow_[std::size_t(s.to - 1)] = first[s.to - 1];
        }
        for (; y < last; ++y)
            rows.Put(y, edgeShows && y == end - 1 ? gridRow_.data() : first);
    }
    for (; y <= d.bottom(); ++y)
        rows.Put(y, blank_.data());
    rows.End();
}

void Magnified::Expand(const QRgb* colours, const QRgb* next, QRgb* row, int side, bool grid) const
{
    const std::size_t count = spans_.size();
    const auto fill = [&](std::size_t k) { std::fill(row + spans_[k].from, row + spans_[k].to, colours[k]); };
    // The next row is fetched a cache line at a time as this one is spread, to arrive while its
    // device rows are written: fetched all at once, it would hold this row up.
    const auto fetch = [next](std::size_t k) {
        if (next)
            __builtin_prefetch(next + k);
    };
    // The first and last blocks may be cut by the rectangle; those between are whole.
    if (side > 0 && count > 2) {
        fill(0);
        for (std::size_t k = 1; k < count - 1; k += LineColours) {
            fetch(k - 1);
            Blocks(colours + k, std::min(LineColours, count - 1 - k), side, row + spans_[k].from);
        }
        fill(count - 1);
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            if (k % LineColours == 0)
                fetch(k);
            fill(k);
        }
    }
    fetch(count - 1);
    if (grid)
        for (const Span& s : spans_)
            if (s.edge)
                row[s.to - 1] ^= GridFlip;
}

const QRgb* Magnified::Compose(const QImage& image, int j, int k0,
                               std::initializer_list<OverlayPaint::Layer> layers)
{
    const std::size_t count = spans_.size();
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(j)) + k0;
    const int k1 = k0 + int(count) - 1;
    // The rows come down the rectangle, so each layer's first run that can reach them only
    // moves on; the runs of one band share its rows. A row no overlay crosses is the image's.
    const QRgb* colours = source;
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
            if (from > to)
                continue;
            if (colours == source) {
                pixels_.assign(source, source + count);
                colours = pixels_.data();
            }
            std::fill(pixels_.begin() + (from - k0), pixels_.begin() + (to - k0 + 1), colour);
        }
    }
    return colours;
}
