#include "view/Outline.h"

#include "surface/Raster.h"

#include <algorithm>
#include <vector>

namespace {

// Rows of runs clipped to the columns of a rectangle, band by band.
class ClippedRows {
public:
    ClippedRows(Runs& out, const QRect& clip) : writer_(out), left_(clip.left()), right_(clip.right()) {}
    // Rows top..bottom with the runs x0..x1 and, when x2 <= x3, x2..x3 right of it.
    void Add(int top, int bottom, int x0, int x1, int x2 = 1, int x3 = 0)
    {
        QRect runs[2];
        std::size_t count = Clipped(top, bottom, x0, x1, runs[0]);
        count += Clipped(top, bottom, x2, x3, runs[count]);
        writer_.Add(top, bottom, runs, count);
    }

private:
    // The run x0..x1 cut to the columns, into `run`; whether anything is left of it.
    std::size_t Clipped(int top, int bottom, int x0, int x1, QRect& run) const
    {
        const int from = std::max(x0, left_), to = std::min(x1, right_);
        if (from > to)
            return 0;
        run = QRect(QPoint(from, top), QPoint(to, bottom));
        return 1;
    }

    BandWriter writer_;
    int left_, right_;
};

// The inset of each row of a rounded box, worked out once for the two rows that share it.
class Insets {
public:
    // For the rows from..to of the box's rows t..b.
    Insets(int t, int b, int ew, int eh, int from, int to) : t_(t), b_(b), ew_(ew), eh_(eh)
    {
        from = std::max(from, t);
        to = std::min(to, b);
        const int middle = t + (b - t) / 2;
        first_ = std::min(K(from), K(to));
        // Rows at least half the corner's height from the top and bottom are not inset.
        const int last = std::min(from <= middle && middle <= to ? K(middle) : std::max(K(from), K(to)),
                                  (eh + 1) / 2 - 1);
        if (last >= first_)
            insets_.assign(std::size_t(last - first_ + 1), Unknown);
    }
    int At(int y)
    {
        const int k = K(y);
        if (2 * k >= eh_)
            return 0;
        int& inset = insets_[std::size_t(k - first_)];
        if (inset == Unknown)
            inset = raster::EllipseRowInset(ew_, eh_, k);
        return inset;
    }

private:
    static constexpr int Unknown = -1;
    int K(int y) const { return std::min(y - t_, b_ - y); }

    int t_, b_, ew_, eh_;
    int first_ = 0;
    std::vector<int> insets_;
};

} // namespace

void TraceRoundedBox(int l, int t, int r, int b, int ew, int eh, const QRect& clip, Runs& out)
{
    raster::OrderBox(l, t, r, b, ew, eh);
    ClippedRows rows(out, clip);
    const int top = std::max(t, clip.top()), bottom = std::min(b, clip.bottom());
    if (top > bottom)
        return;
    Insets insets(t, b, ew, eh, top - 1, bottom + 1);
    // Rows whose neighbours are not inset either hold just the two sides, alike.
    const int corner = (eh + 1) / 2;
    const int straightTop = std::max(t + corner + 1, top);
    const int straightBottom = std::min(b - corner - 1, bottom);
    for (int y = top; y <= bottom; ++y) {
        if (y == straightTop && straightTop <= straightBottom) {
            if (r - l < 2)
                rows.Add(y, straightBottom, l, r);
            else
                rows.Add(y, straightBottom, l, l, r, r);
            y = straightBottom;
            continue;
        }
        const int in = insets.At(y);
        // A pixel is on the outline when a neighbour is outside the figure: the first and
        // last rows whole, else from each end in to where the rows above and below reach.
        const bool end = y == t || y == b;
        const int m = end ? 0 : std::max({in + 1, insets.At(y - 1), insets.At(y + 1)});
        if (end || l + m > r - m)
            rows.Add(y, y, l + in, r - in);
        else
            rows.Add(y, y, l + in, l + m - 1, r - m + 1, r - in);
    }
}

void TraceSegment(int x1, int y1, int x2, int y2, const QRect& canvas, const QRect& clip, Runs& out)
{
    ClippedRows rows(out, clip);
    // The rasteriser's own walk, with a one-pixel pen's reach on the canvas, so that the pixels
    // are its own wherever the clip cuts them.
    raster::WalkSegment(canvas.adjusted(-2, -2, 2, 2), x1, y1, x2, y2, [&](int y, int a, int b) {
        if (y >= clip.top() && y <= clip.bottom())
            rows.Add(y, y, a, b);
    });
}

std::vector<QRect> OutlineSpans(const ShapeOverlay& shape, const QRect& clip)
{
    std::vector<QRect> spans;
    const Figure f = FigureOf(shape);
    raster::Plotter plot(spans, clip);
    raster::StrokeRows(plot, raster::Pen(1),
                       raster::RoundedBox(f.l, f.t, f.r, f.b, f.ew, f.eh, clip.top() - 1,
                                          clip.bottom() + 1));
    return spans;
}

std::vector<QRect> OutlineSpans(const LineOverlay& line, const QRect& clip)
{
    std::vector<QRect> spans;
    raster::Plotter plot(spans, clip);
    const QLine s = SegmentOf(line);
    raster::Segment(plot, raster::Pen(1), s.x1(), s.y1(), s.x2(), s.y2());
    return spans;
}

void TraceOutline(const ShapeOverlay& shape, const QRect& clip, Runs& out)
{
    const Figure f = FigureOf(shape);
    TraceRoundedBox(f.l, f.t, f.r, f.b, f.ew, f.eh, clip, out);
}

void TraceOutline(const LineOverlay& line, const QRect& canvas, const QRect& clip, Runs& out)
{
    const QLine s = SegmentOf(line);
    TraceSegment(s.x1(), s.y1(), s.x2(), s.y2(), canvas, clip, out);
}

void TraceOutline(const ShapeOverlay& shape, const QRect&, const QRect& clip, Runs& out)
{
    TraceOutline(shape, clip, out);
}

Runs OutlineRuns(const ShapeOverlay& shape, const QRect& clip)
{
    Runs runs;
    TraceOutline(shape, clip, runs);
    return runs;
}

Runs OutlineRuns(const LineOverlay& line, const QRect& canvas, const QRect& clip)
{
    Runs runs;
    TraceOutline(line, canvas, clip, runs);
    return runs;
}

Runs OutlineRuns(const LineOverlay& line, const QRect& clip) { return OutlineRuns(line, clip, clip); }
