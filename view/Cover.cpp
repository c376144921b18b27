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

// Rows this many at most are taken as one band where each is the last shifted a little.
constexpr int BlockRows = 8;
// Columns this many at most are taken as one span over such rows.
constexpr int NarrowHull = 16;

// Whether the spans, widened to take in the runs one by one, stay apart.
bool Joinable(const Spans& spans, const QRect* runs, std::size_t count)
{
    if (spans.size() != count)
        return false;
    for (std::size_t k = 0; k + 1 < count; ++k)
        if (std::max(spans[k].x1, runs[k].right()) + 1 >= std::min(spans[k + 1].x0, runs[k + 1].left()))
            return false;
    return true;
}

// The union of a band's spans and a band of runs, both sorted by column, touching ones made
// one, into `out`; returns what covering it over `rows` rows costs, each gap bridged where that
// is cheaper.
Area Grown(const Spans& spans, const Span* runs, std::size_t count, int rows,
           const RepaintCosts& costs, Spans& out)
{
    const Area rectangle = RectangleOf(rows, costs);
    out.clear();
    Area gaps = 0;
    std::size_t i = 0, j = 0;
    while (i < spans.size() || j < count) {
        const Span next = j == count || (i < spans.size() && spans[i].x0 <= runs[j].x0) ? spans[i++]
                                                                                          : runs[j++];
        if (!out.empty() && next.x0 <= out.back().x1 + 1) {
            out.back().x1 = std::max(out.back().x1, next.x1);
            continue;
        }
        // Later spans start right of this one, so the gap before it is final.
        if (!out.empty()) {
            const Area gap = Area(next.x0 - out.back().x1 - 1) * rows;
            if (gap > rectangle)
                gaps += gap - rectangle;
        }
        out.push_back(next);
    }
    return rectangle + Area(out.back().x1 - out.front().x0 + 1) * rows - gaps;
}

} // namespace

void CoverWriter::Add(int top, int bottom, const QRect* runs, std::size_t count)
{
    if (count == 0)
        return;
    // A few short rows, each the last one's spans shifted a little, as a slanted edge has them,
    // go on as one band of their spans widened: a cover would bridge that little anyway.
    if (!block_.empty() && top == blockBottom_ + 1 && bottom - blockTop_ < BlockRows
        && Joinable(block_, runs, count)) {
        for (std::size_t k = 0; k < count; ++k)
            block_[k] = {std::min(block_[k].x0, runs[k].left()), std::max(block_[k].x1, runs[k].right())};
        blockBottom_ = bottom;
        return;
    }
    // Rows whose pixels all lie within a few columns go on as one span over them.
    if (!block_.empty() && top == blockBottom_ + 1 && bottom - blockTop_ < BlockRows) {
        const Span hull{std::min(block_.front().x0, runs[0].left()),
                        std::max(block_.back().x1, runs[count - 1].right())};
        if (hull.x1 - hull.x0 < NarrowHull) {
            block_.assign(1, hull);
            blockBottom_ = bottom;
            return;
        }
    }
    if (!block_.empty())
        AddBand(blockTop_, blockBottom_, block_);
    block_.clear();
    for (std::size_t k = 0; k < count; ++k)
        block_.push_back({runs[k].left(), runs[k].right()});
    blockTop_ = top;
    blockBottom_ = bottom;
}

void CoverWriter::AddBand(int top, int bottom, const Spans& spans)
{
    // A band for a slanted edge stops growing near the square root of a rectangle's cost.
    Area nextPixels = 0;
    for (const Span& s : spans)
        nextPixels += s.x1 - s.x0 + 1;
    nextPixels *= bottom - top + 1;
    if (!band_.empty()) {
        const Area grownCost = Grown(band_, spans.data(), spans.size(), bottom - top_ + 1, costs_, grown_);
        if (grownCost * pixels_ <= cost_ * (pixels_ + nextPixels)) {
            band_.swap(grown_);
            bottom_ = bottom;
            pixels_ += nextPixels;
            cost_ = grownCost;
            return;
        }
        Close();
    }
    band_.clear();
    cost_ = Grown(band_, spans.data(), spans.size(), bottom - top + 1, costs_, next_);
    band_.swap(next_);
    top_ = top;
    bottom_ = bottom;
    pixels_ = nextPixels;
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
    if (!block_.empty())
        AddBand(blockTop_, blockBottom_, block_);
    block_.clear();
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
