#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

class Journal;

// Pixel rules shared by every figure the surfaces draw:
// - Coordinates name pixel centres: (x, y) is the pixel whose centre lies there.
// - A box from (x1, y1) to (x2, y2) includes both corners: it is x2 - x1 + 1 pixels wide.
// - An ellipse or rounded rectangle fits inside the pixels that the same box would cover,
//   touching each of its four sides.
// - A pen of width w is a disc w pixels across. Outlines are the one-pixel outline with that
//   disc centred on each of its pixels, so a wide pen grows the outline equally inwards and
//   outwards, and a segment gets round caps.
namespace raster {

struct Span {
    int x0 = 0;
    int x1 = -1; // inclusive; empty when x0 > x1
    bool Empty() const { return x0 > x1; }
};

// The disc a pen of a given width puts down around one pixel.
class Pen {
public:
    explicit Pen(int width);
    int Width() const { return width_; }
    int Lo() const { return lo_; } // first row (and column) offset covered
    int Hi() const { return lo_ + width_ - 1; }
    Span Row(int dy) const { return rows_[static_cast<std::size_t>(dy - lo_)]; }

private:
    int width_;
    int lo_;
    std::vector<Span> rows_;
};

// Writes clipped horizontal spans of one colour into an image, or lists them, and keeps the
// bounding rectangle of what it wrote. A journal, when given, hears of each span before it is
// written.
class Plotter {
public:
    Plotter(QImage& image, const QRect& clip, QRgb colour, Journal* journal = nullptr);
    // Lists the spans as one-row rectangles instead, for figures painted over an image.
    Plotter(std::vector<QRect>& spans, const QRect& clip);
    void Fill(int y, int x0, int x1);
    // The pen dragged along the run of pixels x0..x1 of row y.
    void DabRun(const Pen& pen, int y, int x0, int x1);
    const QRect& Clip() const { return clip_; }
    QRect Changed() const { return changed_; }

private:
    QImage* image_ = nullptr;
    Journal* journal_ = nullptr;
    std::vector<QRect>* spans_ = nullptr;
    QRect clip_;
    QRgb colour_ = 0;
    QRect changed_;
};

// A figure as one span per row, from row Top() on; rows outside hold nothing.
class Rows {
public:
    Rows(int top, std::vector<Span> spans) : top_(top), spans_(std::move(spans)) {}
    int Top() const { return top_; }
    int Bottom() const { return top_ + int(spans_.size()) - 1; }
    Span At(int y) const;

private:
    int top_;
    std::vector<Span> spans_;
};

// Puts a box's corners in order, (l, t) the top-left, and fits its corner ellipse in it.
inline void OrderBox(int& l, int& t, int& r, int& b, int& ew, int& eh)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    ew = std::clamp(ew, 0, r - l);
    eh = std::clamp(eh, 0, b - t);
}

// Rows of the rectangle (l, t)-(r, b) with corners rounded by an ew x eh ellipse; with
// ew = r - l and eh = b - t it is the ellipse in those bounds. Only rows that can reach
// [rowMin, rowMax] are computed.
Rows RoundedBox(int l, int t, int r, int b, int ew, int eh, int rowMin, int rowMax);

void FillRows(Plotter& plot, const Rows& rows);
// The one-pixel outline of the figure (its pixels with a neighbour outside), with the pen.
void StrokeRows(Plotter& plot, const Pen& pen, const Rows& rows);
// A segment between pixel centres, with the pen.
void Segment(Plotter& plot, const Pen& pen, int x1, int y1, int x2, int y2);

// Liang-Barsky: cuts the segment to the rectangle, or returns false when none of it is inside.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, const QRect& box);

// The pixels of the segment between the pixel centres (x1, y1) and (x2, y2), row by row from its
// upper end, so that it has the same pixels either way round: run(y, a, b) with a <= b. Only
// the part that can reach `reach` is walked, so far-away end points cost nothing extra.
template <class Run>
void WalkSegment(const QRect& reach, int x1, int y1, int x2, int y2, Run&& run)
{
    if (!reach.contains(x1, y1) || !reach.contains(x2, y2)) {
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (!ClipSegment(ax, ay, bx, by, reach))
            return;
        x1 = int(std::lround(ax));
        y1 = int(std::lround(ay));
        x2 = int(std::lround(bx));
        y2 = int(std::lround(by));
    }
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const auto ordered = [&run](int y, int a, int b) { run(y, std::min(a, b), std::max(a, b)); };
    const int dx = std::abs(x2 - x1), dy = y2 - y1;
    const int sx = x1 < x2 ? 1 : -1;
    if (dx >= dy) {
        // x-major: one run of pixels per row.
        int err = dx / 2;
        int runStart = x1;
        int x = x1, y = y1;
        for (int i = 0; i < dx; ++i) {
            x += sx;
            err -= dy;
            if (err < 0) {
                err += dx;
                ordered(y, runStart, x - sx);
                ++y;
                runStart = x;
            }
        }
        ordered(y, runStart, x);
    } else {
        int err = dy / 2;
        int x = x1, y = y1;
        ordered(y, x, x);
        for (int i = 0; i < dy; ++i) {
            ++y;
            err -= dx;
            if (err < 0) {
                err += dy;
                x += sx;
            }
            ordered(y, x, x);
        }
    }
}

// How far in from each side of its bounds (0, 0)-(w, h) an ellipse's row k from the top or the
// bottom begins, as RoundedBox has it.
int EllipseRowInset(int w, int h, int k);

} // namespace raster
