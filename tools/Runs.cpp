#include "tools/Runs.h"

#include <algorithm>
#include <limits>

namespace {

// Columns x0 to x1, both included.
struct Span {
    int x0 = 0, x1 = -1;
};

using Spans = std::vector<Span>;

constexpr std::size_t NoBand = std::size_t(-1);

// The end of the band that runs[from] begins.
template <typename Rects>
std::size_t BandEnd(const Rects& runs, std::size_t from)
{
    const int top = runs[from].top();
    while (from < runs.size() && runs[from].top() == top)
        ++from;
    return from;
}

bool SameColumns(const QRect* a, std::size_t aCount, const QRect* b, std::size_t bCount)
{
    if (aCount != bCount)
        return false;
    for (std::size_t k = 0; k < aCount; ++k)
        if (a[k].left() != b[k].left() || a[k].right() != b[k].right())
            return false;
    return true;
}

// Appends the band top..bottom with the columns of `runs`; the band above grows down instead
// when it ends just above with the same columns.
void Append(Runs& out, std::size_t& last, int top, int bottom, const QRect* runs, std::size_t count)
{
    if (count == 0)
        return;
    if (last != NoBand && out[last].bottom() == top - 1
        && SameColumns(&out[last], out.size() - last, runs, count)) {
        for (std::size_t k = last; k < out.size(); ++k)
            out[k].setBottom(bottom);
        return;
    }
    last = out.size();
    for (std::size_t k = 0; k < count; ++k)
        out.emplace_back(QPoint(runs[k].left(), top), QPoint(runs[k].right(), bottom));
}

// The k-th edge of a band's runs, every run giving its first column and the one past its last;
// they rise, as the runs of a band never touch.
int EdgeOf(const QRect* runs, std::size_t k)
{
    const QRect& r = runs[k / 2];
    return k % 2 == 0 ? r.left() : r.right() + 1;
}

// The columns in exactly one of two bands' runs: coverage changes parity at every edge of
// either, and an edge that both share changes nothing.
void OddColumns(const QRect* a, std::size_t aCount, const QRect* b, std::size_t bCount,
                std::vector<QRect>& out)
{
    out.clear();
    std::size_t i = 0, j = 0;
    int start = 0;
    bool odd = false;
    while (i < 2 * aCount || j < 2 * bCount) {
        int edge = 0;
        if (j == 2 * bCount || (i < 2 * aCount && EdgeOf(a, i) < EdgeOf(b, j))) {
            edge = EdgeOf(a, i++);
        } else if (i == 2 * aCount || EdgeOf(b, j) < EdgeOf(a, i)) {
            edge = EdgeOf(b, j++);
        } else {
            ++i;
            ++j;
            continue;
        }
        odd = !odd;
        if (odd)
            start = edge;
        else
            out.emplace_back(QPoint(start, 0), QPoint(edge - 1, 0));
    }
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

// What one more rectangle of `rows` rows costs.
double RectangleOf(int rows, int rectangleCost) { return rectangleCost + double(RowCost) * rows; }

// Whether a gap of `columns` over `rows` rows is cheaper painted over than left to another
// rectangle.
bool Bridged(int columns, int rows, int rectangleCost)
{
    return double(columns) * rows < RectangleOf(rows, rectangleCost);
}

// What covering the spans over `rows` rows costs, each gap bridged where that is cheaper.
double CostOf(const Spans& spans, int rows, int rectangleCost)
{
    double cost = RectangleOf(rows, rectangleCost);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        cost += double(spans[k].x1 - spans[k].x0 + 1) * rows;
        if (k > 0) {
            const int gap = spans[k].x0 - spans[k - 1].x1 - 1;
            cost += Bridged(gap, rows, rectangleCost) ? double(gap) * rows
                                                      : RectangleOf(rows, rectangleCost);
        }
    }
    return cost;
}

} // namespace

Runs Banded(const std::vector<QRect>& rows)
{
    Runs out;
    out.reserve(rows.size());
    std::size_t last = NoBand;
    for (std::size_t i = 0; i < rows.size();) {
        const std::size_t end = BandEnd(rows, i);
        Append(out, last, rows[i].top(), rows[i].bottom(), &rows[i], end - i);
        i = end;
    }
    return out;
}

Runs Difference(const Runs& a, const Runs& b)
{
    Runs out;
    out.reserve(std::max(a.size(), b.size()));
    std::vector<QRect> odd;
    std::size_t last = NoBand;
    std::size_t i = 0, j = 0;
    // Rows above `y` are done; the bands at i and j may have begun above it.
    int y = std::numeric_limits<int>::min();
    while (i < a.size() || j < b.size()) {
        const std::size_t aEnd = i < a.size() ? BandEnd(a, i) : i;
        const std::size_t bEnd = j < b.size() ? BandEnd(b, j) : j;
        const int aTop = i < a.size() ? std::max(a[i].top(), y) : std::numeric_limits<int>::max();
        const int bTop = j < b.size() ? std::max(b[j].top(), y) : std::numeric_limits<int>::max();
        const int top = std::min(aTop, bTop);
        const bool inA = aTop == top, inB = bTop == top;
        // Down to where a band ends or the other begins, both lists keep the same columns.
        int bottom = inA ? a[i].bottom() : aTop - 1;
        bottom = std::min(bottom, inB ? b[j].bottom() : bTop - 1);
        if (inA && inB) {
            if (!SameColumns(&a[i], aEnd - i, &b[j], bEnd - j)) {
                OddColumns(&a[i], aEnd - i, &b[j], bEnd - j, odd);
                Append(out, last, top, bottom, odd.data(), odd.size());
            }
        } else if (inA) {
            Append(out, last, top, bottom, &a[i], aEnd - i);
        } else {
            Append(out, last, top, bottom, &b[j], bEnd - j);
        }
        y = bottom + 1;
        if (inA && a[i].bottom() == bottom)
            i = aEnd;
        if (inB && b[j].bottom() == bottom)
            j = bEnd;
    }
    return out;
}

QRegion Cover(const Runs& runs, int rectangleCost)
{
    // A band for a slanted edge stops growing near the square root of a rectangle's cost.
    std::vector<QRect> rects;
    Spans band, next, grown;
    int top = 0, bottom = 0;
    double pixels = 0;
    const auto close = [&] {
        const int rows = bottom - top + 1;
        Span joined = band.front();
        for (std::size_t k = 1; k < band.size(); ++k) {
            if (Bridged(band[k].x0 - joined.x1 - 1, rows, rectangleCost)) {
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
        double nextPixels = 0;
        for (std::size_t k = i; k < end; ++k) {
            next.push_back({runs[k].left(), runs[k].right()});
            nextPixels += double(runs[k].width()) * runs[k].height();
        }
        i = end;
        if (band.empty()) {
            band.swap(next);
            top = t;
            bottom = b;
            pixels = nextPixels;
            continue;
        }
        Union(band, next, grown);
        if (CostOf(grown, b - top + 1, rectangleCost) * pixels
            <= CostOf(band, bottom - top + 1, rectangleCost) * (pixels + nextPixels)) {
            band.swap(grown);
            bottom = b;
            pixels += nextPixels;
        } else {
            close();
            band.swap(next);
            top = t;
            bottom = b;
            pixels = nextPixels;
        }
    }
    if (!band.empty())
        close();
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void Inside(const Runs& runs, const QRect& rect, std::vector<QRect>& pieces)
{
    pieces.clear();
    // Pieces that reach the row above the band being cut, and those that reach its last row.
    std::vector<std::size_t> above, reaching;
    int lastRow = std::numeric_limits<int>::min();
    auto run = std::lower_bound(runs.begin(), runs.end(), rect.top(),
                                [](const QRect& r, int top) { return r.bottom() < top; });
    while (run != runs.end() && run->top() <= rect.bottom()) {
        const int top = std::max(run->top(), rect.top());
        const int bottom = std::min(run->bottom(), rect.bottom());
        above.clear();
        if (top == lastRow + 1)
            above.swap(reaching);
        reaching.clear();
        const int bandTop = run->top();
        for (; run != runs.end() && run->top() == bandTop; ++run) {
            if (run->right() < rect.left() || run->left() > rect.right())
                continue;
            const int left = std::max(run->left(), rect.left());
            const int right = std::min(run->right(), rect.right());
            const auto same = std::find_if(above.begin(), above.end(), [&](std::size_t k) {
                return pieces[k].left() == left && pieces[k].right() == right;
            });
            if (same != above.end()) {
                pieces[*same].setBottom(bottom);
                reaching.push_back(*same);
            } else {
                reaching.push_back(pieces.size());
                pieces.emplace_back(QPoint(left, top), QPoint(right, bottom));
            }
        }
        lastRow = bottom;
    }
}
