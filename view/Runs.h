#pragma once

#include <QRect>
#include <QRegion>

#include <cstddef>
#include <vector>

// Pixels as runs laid out in bands, as a QRegion lays out its rectangles: sorted by top, then by
// left; the runs of one band share their top and bottom, bands never overlap, and the runs of a
// band neither overlap nor touch. Rows that have the same runs make one band.
using Runs = std::vector<QRect>;

// Builds runs band by band: rows that go on from the band above with the same columns grow it.
class BandWriter {
public:
    // Starts `out` afresh, keeping what it had allocated.
    explicit BandWriter(Runs& out) : out_(out) { out_.clear(); }
    // Rows top..bottom, below all added so far, with the columns of `runs` (sorted, apart).
    void Add(int top, int bottom, const QRect* runs, std::size_t count);

private:
    Runs& out_;
    std::size_t last_ = NoBand; // where the last band begins
    static constexpr std::size_t NoBand = std::size_t(-1);
};

// What a repaint's rectangle costs, in pixels of area: one more rectangle costs about as much as
// `rectangle` more pixels, and each of its rows as `row` more.
struct RepaintCosts {
    int rectangle;
    int row;
};

// Measured under Xvfb, where each rectangle is a request the X server carries out.
inline constexpr RepaintCosts XServerCosts{1024, 16};
// Measured on the offscreen platform, where a repaint is written straight into memory.
inline constexpr RepaintCosts InMemoryCosts{64, 16};

// Runs from rectangles laid out in bands whose neighbours may have the same columns, such as
// one-row rectangles sorted by row, then by column, that neither overlap nor touch.
Runs Banded(const std::vector<QRect>& rows);

// The pixels that lie in exactly one of a and b, into `out`.
void Difference(const Runs& a, const Runs& b, Runs& out);
Runs Difference(const Runs& a, const Runs& b);

// Few rectangles that cover the runs, as a region: a band grows over the rows below it while
// that lowers what it costs for each pixel it covers, and a gap is painted over where that costs
// less than another rectangle.
QRegion Cover(const Runs& runs, const RepaintCosts& costs = XServerCosts);

// Builds a cover as runs come band by band, without keeping the runs; what it allocated is kept
// from one cover to the next.
class CoverWriter {
public:
    explicit CoverWriter(const RepaintCosts& costs) : costs_(costs) {}
    // Rows top..bottom, below all added so far, with the columns of `runs` (sorted, apart). Rows
    // that go on from the band above with its columns may come as a band of their own.
    void Add(int top, int bottom, const QRect* runs, std::size_t count);
    // The cover of all that was added; the next starts afresh.
    QRegion Take();

    // Columns x0 to x1, both included.
    struct Span {
        int x0 = 0, x1 = -1;
    };

private:
    // Rows top..bottom with the spans' columns, to the band or a band after it.
    void AddBand(int top, int bottom, const std::vector<Span>& spans);
    void Close();

    RepaintCosts costs_;
    std::vector<QRect> rects_;
    std::vector<Span> block_, band_, next_, grown_;
    int blockTop_ = 0, blockBottom_ = 0; // of the rows gathered before they go to a band
    int top_ = 0, bottom_ = 0;    // of the band
    long long pixels_ = 0, cost_ = 0;
};

// Cover(Difference(a, b)) at the writer's costs, without the difference's runs.
QRegion CoverOfDifference(const Runs& a, const Runs& b, CoverWriter& writer);

// The parts of the runs inside the rectangle, those of bands that line up joined into one
// rectangle, so that each can be filled at once.
void Inside(const Runs& runs, const QRect& rect, std::vector<QRect>& pieces);
