#include "view/Runs.h"

#include <algorithm>
#include <limits>

namespace {

// The end of the band that runs[from] begins.
std::size_t BandEnd(const std::vector<QRect>& runs, std::size_t from)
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

// The k-th edge of a band's runs, every run giving its first column and the one past its last;
// they rise, as the runs of a band never touch.
int EdgeOf(const QRect* runs, std::size_t k)
{
    const QRect& r = runs[k / 2];
    return k % 2 == 0 ? r.left() : r.right() + 1;
}

// The columns in exactly one of two bands' runs, into `out`, which has room for the runs of
// both; returns how many. Coverage changes parity at every edge of either, and an edge that
// both share changes nothing.
std::size_t OddEdges(const QRect* a, std::size_t aCount, const QRect* b, std::size_t bCount,
                     QRect* out)
{
    constexpr int Past = std::numeric_limits<int>::max();
    const std::size_t aEdges = 2 * aCount, bEdges = 2 * bCount;
    std::size_t i = 0, j = 0, count = 0;
    int ea = aEdges ? EdgeOf(a, 0) : Past, eb = bEdges ? EdgeOf(b, 0) : Past;
    int start = 0;
    bool odd = false;
    while (ea != Past || eb != Past) {
        const int edge = std::min(ea, eb);
        const bool both = ea == eb;
        if (ea == edge)
            ea = ++i < aEdges ? EdgeOf(a, i) : Past;
        if (eb == edge)
            eb = ++j < bEdges ? EdgeOf(b, j) : Past;
        if (both)
            continue;
        odd = !odd;
        if (odd)
            start = edge;
        else
            out[count++] = QRect(QPoint(start, 0), QPoint(edge - 1, 0));
    }
    return count;
}

// The same for one run against one that overlaps or touches it: what lies left of the later
// start, and what lies right of the earlier end, made one where they touch.
std::size_t OddOfTwo(const QRect& a, const QRect& b, QRect* out)
{
    const auto [l0, l1] = std::minmax({a.left(), b.left()});
    const auto [r0, r1] = std::minmax({a.right(), b.right()});
    std::size_t count = 0;
    if (l0 < l1)
        out[count++] = QRect(QPoint(l0, 0), QPoint(l1 - 1, 0));
    if (r0 < r1) {
        if (count > 0 && out[0].right() + 1 == r0 + 1)
            out[0].setRight(r1);
        else
            out[count++] = QRect(QPoint(r0 + 1, 0), QPoint(r1, 0));
    }
    return count;
}

// The same, at once where no run of one touches a run of the other, as when an outline has
// moved by more than its width: then the odd columns are the runs of both, in order.
std::size_t OddColumns(const QRect* a, std::size_t aCount, const QRect* b, std::size_t bCount,
                       QRect* out)
{
    // First runs that meet, as when an outline has moved by a pixel or two, tell it at once.
    if (aCount > 0 && bCount > 0 && a[0].left() <= b[0].right() + 1 && b[0].left() <= a[0].right() + 1)
        return aCount == 1 && bCount == 1 ? OddOfTwo(a[0], b[0], out) : OddEdges(a, aCount, b, bCount, out);
    std::size_t i = 0, j = 0, count = 0;
    while (i < aCount || j < bCount) {
        const QRect& next = j == bCount || (i < aCount && a[i].left() < b[j].left()) ? a[i++] : b[j++];
        if (count > 0 && next.left() <= out[count - 1].right() + 1)
            return aCount == 1 && bCount == 1 ? OddOfTwo(a[0], b[0], out)
                                              : OddEdges(a, aCount, b, bCount, out);
        out[count++] = QRect(QPoint(next.left(), 0), QPoint(next.right(), 0));
    }
    return count;
}

// The band of runs that one list is at, its end found once.
class BandCursor {
public:
    explicit BandCursor(const Runs& runs) : runs_(runs) { Load(); }
    bool Done() const { return first_ == runs_.size(); }
    int Top() const { return runs_[first_].top(); }
    int Bottom() const { return runs_[first_].bottom(); }
    const QRect* Begin() const { return runs_.data() + first_; }
    std::size_t Count() const { return end_ - first_; }
    void Next()
    {
        first_ = end_;
        Load();
    }

private:
    void Load() { end_ = Done() ? first_ : BandEnd(runs_, first_); }

    const Runs& runs_;
    std::size_t first_ = 0, end_ = 0;
};

} // namespace

void BandWriter::Add(int top, int bottom, const QRect* runs, std::size_t count)
{
    if (count == 0)
        return;
    if (last_ != NoBand && out_[last_].bottom() == top - 1
        && SameColumns(&out_[last_], out_.size() - last_, runs, count)) {
        for (std::size_t k = last_; k < out_.size(); ++k)
            out_[k].setBottom(bottom);
        return;
    }
    last_ = out_.size();
    if (out_.capacity() < last_ + count)
        out_.reserve(2 * (last_ + count));
    for (std::size_t k = 0; k < count; ++k)
        out_.push_back(QRect(QPoint(runs[k].left(), top), QPoint(runs[k].right(), bottom)));
}

Runs Banded(const std::vector<QRect>& rows)
{
    Runs out;
    out.reserve(rows.size());
    BandWriter writer(out);
    for (std::size_t i = 0; i < rows.size();) {
        const std::size_t end = BandEnd(rows, i);
        writer.Add(rows[i].top(), rows[i].bottom(), &rows[i], end - i);
        i = end;
    }
    return out;
}

namespace {

// The bands of the pixels in exactly one of a and b, to a writer of bands, `odd` lending room.
template <typename Writer>
void OddBands(const Runs& a, const Runs& b, Writer& writer, std::vector<QRect>& odd)
{
    BandCursor inA(a), inB(b);
    constexpr int None = std::numeric_limits<int>::max();
    // Rows above `y` are done; the bands that the cursors are at may have begun above it.
    int y = std::numeric_limits<int>::min();
    while (!inA.Done() || !inB.Done()) {
        const int aTop = inA.Done() ? None : std::max(inA.Top(), y);
        const int bTop = inB.Done() ? None : std::max(inB.Top(), y);
        const int top = std::min(aTop, bTop);
        const bool atA = aTop == top, atB = bTop == top;
        // Down to where a band ends or the other begins, both lists keep the same columns.
        const int bottom = std::min(atA ? inA.Bottom() : aTop - 1, atB ? inB.Bottom() : bTop - 1);
        if (atA && atB) {
            if (!SameColumns(inA.Begin(), inA.Count(), inB.Begin(), inB.Count())) {
                if (odd.size() < inA.Count() + inB.Count())
                    odd.resize(inA.Count() + inB.Count());
                writer.Add(top, bottom, odd.data(),
                           OddColumns(inA.Begin(), inA.Count(), inB.Begin(), inB.Count(), odd.data()));
            }
        } else if (atA) {
            writer.Add(top, bottom, inA.Begin(), inA.Count());
        } else {
            writer.Add(top, bottom, inB.Begin(), inB.Count());
        }
        y = bottom + 1;
        if (atA && inA.Bottom() == bottom)
            inA.Next();
        if (atB && inB.Bottom() == bottom)
            inB.Next();
    }
}

} // namespace

void Difference(const Runs& a, const Runs& b, Runs& out)
{
    BandWriter writer(out);
    std::vector<QRect> odd;
    OddBands(a, b, writer, odd);
}

QRegion CoverOfDifference(const Runs& a, const Runs& b, CoverWriter& writer)
{
    // Each band goes to the cover as it is found.
    std::vector<QRect> odd;
    OddBands(a, b, writer, odd);
    return writer.Take();
}

Runs Difference(const Runs& a, const Runs& b)
{
    Runs out;
    Difference(a, b, out);
    return out;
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
