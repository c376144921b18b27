/*
 * Turns figures into horizontal runs of pixels that all end in Plotter::Fill, which clips them and
 * either lists them or writes them to the image. Boxes and ellipses first become one span per row
 * in RoundedBox; FillRows paints those spans whole, while StrokeRows keeps their edge pixels.
 * Segments are walked straight into runs, and a pen wider than one pixel passes each run through
 * DabRun.
 */
#include "surface/Raster.h"

#include "surface/Journal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace raster {

Pen::Pen(int width) : width_(std::max(width, 1)), lo_(-(width_ / 2))
{
    // Pixels whose centres lie within half the width of the disc's centre, which sits half a
    // pixel up and left of the pixel for even widths.
    const double centre = (lo_ + Hi()) / 2.0;
    // Width 4 covers offsets -2 to 1 around a centre of -0.5: its first row has half = sqrt(4 -
    // 2.25), about 1.32, and so spans only -1 to 0.
    const double radius2 = (width_ / 2.0) * (width_ / 2.0);
    rows_.reserve(std::size_t(width_));
    for (int dy = lo_; dy <= Hi(); ++dy) {
        const double ry = dy - centre;
        const double half = std::sqrt(std::max(0.0, radius2 - ry * ry));
        Span row{int(std::ceil(centre - half)), int(std::floor(centre + half))};
        if (row.Empty())
            row = {int(std::floor(centre)), int(std::ceil(centre))};
        rows_.push_back(row);
    }
}

Plotter::Plotter(QImage& image, const QRect& clip, QRgb colour, Journal* journal)
    : image_(&image), journal_(journal), clip_(clip & image.rect()), colour_(colour)
{
}

Plotter::Plotter(std::vector<QRect>& spans, const QRect& clip) : spans_(&spans), clip_(clip) {}

void Plotter::Fill(int y, int x0, int x1)
{
    if (y < clip_.top() || y > clip_.bottom())
        return;
    x0 = std::max(x0, clip_.left());
    x1 = std::min(x1, clip_.right());
    if (x0 > x1)
        return;
    const QRect span(QPoint(x0, y), QPoint(x1, y));
    if (spans_) {
        spans_->push_back(span);
    } else {
        // The journal must see the old pixels, so this comes before the write.
        if (journal_)
            journal_->Save(*image_, clip_, y, x0, x1);
        auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
        std::fill(line + x0, line + x1 + 1, colour_);
    }
    changed_ |= span;
}

// Discs on neighbouring pixels overlap into one unbroken span per pen row, so a run of any length
// costs one Fill for each row of the pen.
void Plotter::DabRun(const Pen& pen, int y, int x0, int x1)
{
    for (int dy = pen.Lo(); dy <= pen.Hi(); ++dy) {
        const Span row = pen.Row(dy);
        Fill(y + dy, x0 + row.x0, x1 + row.x1);
    }
}

Span Rows::At(int y) const
{
    // StrokeRows relies on the empty span here when it asks for the rows just above and below the
    // figure.
    if (y < top_ || y > Bottom())
        return {};
    return spans_[std::size_t(y - top_)];
}

namespace {

// The left edge of row k of an ellipse whose bounds are (0, 0)-(w, h).
int EllipseInset(int w, int h, int k)
{
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // Half a pixel is added because the bounds name pixel centres while the ellipse reaches the
    // outer pixel edges. For w = h = 4 and k = 0, half is 2.5 * 0.6 = 1.5, so the row begins at
    // ceil(0.5) = 1.
    const double a = cx + 0.5;
    const double b = cy + 0.5;
    const double dy = (k - cy) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    const double left = std::ceil(cx - half);
    if (left > std::floor(cx + half))
        return int(std::floor(cx)); // too thin to hold a pixel centre: keep the middle
    return int(left);
}

} // namespace

Rows RoundedBox(int l, int t, int r, int b, int ew, int eh, int rowMin, int rowMax)
{
    OrderBox(l, t, r, b, ew, eh);
    const int top = std::max(t, rowMin);
    const int bottom = std::min(b, rowMax);
    std::vector<Span> spans;
    if (top <= bottom)
        spans.reserve(std::size_t(bottom - top + 1));
    for (int y = top; y <= bottom; ++y) {
        // Counted from the nearer end, so top and bottom mirror each other; rows at least eh / 2
        // in have straight sides.
        const int k = std::min(y - t, b - y);
        const int inset = 2 * k < eh ? EllipseInset(ew, eh, k) : 0;
        spans.push_back({l + inset, r - inset});
    }
    return Rows(top, std::move(spans));
}

void FillRows(Plotter& plot, const Rows& rows)
{
    for (int y = rows.Top(); y <= rows.Bottom(); ++y) {
        const Span s = rows.At(y);
        plot.Fill(y, s.x0, s.x1);
    }
}

void StrokeRows(Plotter& plot, const Pen& pen, const Rows& rows)
{
    auto stroke = [&](int y, int x0, int x1) {
        if (x0 > x1)
            return;
        if (pen.Width() == 1)
            plot.Fill(y, x0, x1);
        else
            plot.DabRun(pen, y, x0, x1);
    };
    for (int y = rows.Top(); y <= rows.Bottom(); ++y) {
        const Span s = rows.At(y);
        const Span above = rows.At(y - 1);
        const Span below = rows.At(y + 1);
        // Interior pixels have all four neighbours inside the figure.
        Span inner{std::max({s.x0 + 1, above.x0, below.x0}), std::min({s.x1 - 1, above.x1, below.x1})};
        // With a row of 0 to 10 between rows of 2 to 8 and 0 to 10, inner is 2 to 8, and 0 to 1
        // and 9 to 10 are stroked. A row next to a missing one is stroked whole, even where
        // RoundedBox cut the figure short, so its row limits must lie beyond the pen's reach of
        // the visible area.
        if (above.Empty() || below.Empty() || inner.Empty()) {
            stroke(y, s.x0, s.x1);
        } else {
            stroke(y, s.x0, inner.x0 - 1);
            stroke(y, inner.x1 + 1, s.x1);
        }
    }
}

// Liang-Barsky, in parameters t0 <= t1 along the segment.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, const QRect& box)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left(), box.right() - x1, y1 - box.top(), box.bottom() - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment is entering across that side, a positive one that it is
        // leaving. From x = -10 to 10 with the left side at 0, t is -10 / -20 = 0.5, which raises
        // t0.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The start is copied because x1 and y1 are overwritten before the far end is worked out from
    // them.
    const double sx = x1, sy = y1;
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
    return true;
}

void Segment(Plotter& plot, const Pen& pen, int x1, int y1, int x2, int y2)
{
    // The margin exceeds the pen's reach, so an end cut at its border puts no round cap inside the
    // clip.
    const QRect reach = plot.Clip().adjusted(-pen.Width() - 1, -pen.Width() - 1, pen.Width() + 1,
                                             pen.Width() + 1);
    WalkSegment(reach, x1, y1, x2, y2, [&](int y, int a, int b) {
        if (pen.Width() == 1)
            plot.Fill(y, a, b);
        else
            plot.DabRun(pen, y, a, b);
    });
}

int EllipseRowInset(int w, int h, int k) { return EllipseInset(w, h, k); }

} // namespace raster
