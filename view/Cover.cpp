#include "view/Runs.h"

#include <algorithm>

namespace {

using Span = CoverWriter::Span;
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

void CoverWriter::Add(int top, int bottom, const QRect* runs, std::size_t count)
{
    // A band for a slanted edge stops growing near the square root of a rectangle's cost.
    if (count == 0)
        return;
    next_.clear();
    Area nextPixels = 0;
    for (std::size_t k = 0; k < count; ++k) {
        next_.push_back({runs[k].left(), runs[k].right()});
        nextPixels += runs[k].right() - runs[k].left() + 1;
    }
    nextPixels *= bottom - top + 1;
    if (!band_.empty()) {
        Union(band_, next_, grown_);
        const Area grownCost = CostOf(grown_, bottom - top_ + 1, costs_);
        if (grownCost * pixels_ <= cost_ * (pixels_ + nextPixels)) {
            band_.swap(grown_);
            bottom_ = bottom;
            pixels_ += nextPixels;
            cost_ = grownCost;
            return;
        }
        Close();
    }
    band_.swap(next_);
    top_ = top;
    bottom_ = bottom;
    pixels_ = nextPixels;
    cost_ = CostOf(band_, bottom - top + 1, costs_);
}

void CoverWriter::Close()
{
    const int rows = bottom_ - top_ + 1;
    Span joined = band_.front();
    for (std::size_t k = 1; k < band_.size(); ++k) {
        if (Bridged(band_[k].x0 - joined.x1 - 1, rows, costs_)) {
            joined.x1 = band_[k].x1;
        } else {
            rects_.emplace_back(QPoint(joined.x0, top_), QPoint(joined.x1, bottom_));
            joined = band_[k];
        }
    }
    rects_.emplace_back(QPoint(joined.x0, top_), QPoint(joined.x1, bottom_));
}

QRegion CoverWriter::Take()
{
    if (!band_.empty())
        Close();
    band_.clear();
    QRegion region;
    region.setRects(rects_.data(), int(rects_.size()));
    rects_.clear();
    return region;
}

QRegion Cover(const Runs& runs, const RepaintCosts& costs)
{
    CoverWriter writer(costs);
    for (std::size_t i = 0; i < runs.size();) {
        const std::size_t end = BandEnd(runs, i);
        writer.Add(runs[i].top(), runs[i].bottom(), &runs[i], end - i);
        i = end;
    }
    return writer.Take();
}
