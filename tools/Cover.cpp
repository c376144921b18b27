#include "tools/Runs.h"

#include <algorithm>

namespace {

// Columns x0 to x1, both included.
struct Span {
    int x0 = 0, x1 = -1;
};

using Spans = std::vector<Span>;

// The end of the band that runs[from] begins.
std::size_t BandEnd(const Runs& runs, std::size_t from)
{
    const int top = runs[from].top();
    while (from < runs.size() && runs[from].top() == top)
        ++from;
    return from;
}

// The union of two lists of spans sorted by column, touching ones made one.
void Union(const Spans& a, const Spans& b, Spans& out)
{
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const Span next = j == b.size() || (i < a.size() && a[i].x0 <= b[j].x0) ? a[i++] : b[j++];
        if (!out.empty() && next.x0 <= out.back().x1 + 1)
            out.back().x1 = std::max(out.back().x1, next.x1);
        else
            out.push_back(next);
    }
}

// Areas and costs in pixels: a canvas's whole area times another fits.
using Area = long long;

// What one more rectangle of `rows` rows costs.
Area RectangleOf(int rows, const RepaintCosts& costs)
{
    return costs.rectangle + Area(costs.row) * rows;
}

// Whether a gap of `columns` over `rows` rows is cheaper painted over than left to another
// rectangle.
bool Bridged(int columns, int rows, const RepaintCosts& costs)
{
    return Area(columns) * rows < RectangleOf(rows, costs);
}

// What covering the spans over `rows` rows costs, each gap bridged where that is cheaper.
Area CostOf(const Spans& spans, int rows, const RepaintCosts& costs)
{
    const Area rectangle = RectangleOf(rows, costs);
    Area columns = spans.back().x1 - spans.front().x0 + 1, gaps = 0;
    for (std::size_t k = 1; k < spans.size(); ++k) {
        // A gap left open costs a rectangle instead of its pixels.
        const Area gap = Area(spans[k].x0 - spans[k - 1].x1 - 1) * rows;
        if (gap > rectangle)
            gaps += gap - rectangle;
    }
    return rectangle + columns * rows - gaps;
}

} // namespace

QRegion Cover(const Runs& runs, const RepaintCosts& costs)
{
    // A band for a slanted edge stops growing near the square root of a rectangle's cost.
    std::vector<QRect> rects;
    Spans band, next, grown;
    int top = 0, bottom = 0;
    Area pixels = 0, cost = 0; // of the band
    const auto close = [&] {
        const int rows = bottom - top + 1;
        Span joined = band.front();
        for (std::size_t k = 1; k < band.size(); ++k) {
            if (Bridged(band[k].x0 - joined.x1 - 1, rows, costs)) {
                joined.x1 = band[k].x1;
            } else {
                rects.emplace_back(QPoint(joined.x0, top), QPoint(joined.x1, bottom));
                joined = band[k];
            }
        }
        rects.emplace_back(QPoint(joined.x0, top), QPoint(joined.x1, bottom));
    };
    for (std::size_t i = 0; i < runs.size();) {
        const std::size_t end = BandEnd(runs, i);
        const int t = runs[i].top(), b = runs[i].bottom();
        next.clear();
        Area nextPixels = 0;
        for (std::size_t k = i; k < end; ++k) {
            next.push_back({runs[k].left(), runs[k].right()});
            nextPixels += runs[k].right() - runs[k].left() + 1;
        }
        nextPixels *= b - t + 1;
        i = end;
        if (!band.empty()) {
            Union(band, next, grown);
            const Area grownCost = CostOf(grown, b - top + 1, costs);
            if (grownCost * pixels <= cost * (pixels + nextPixels)) {
                band.swap(grown);
                bottom = b;
                pixels += nextPixels;
                cost = grownCost;
                continue;
            }
            close();
        }
        band.swap(next);
        top = t;
        bottom = b;
        pixels = nextPixels;
        cost = CostOf(band, b - t + 1, costs);
    }
    if (!band.empty())
        close();
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
