#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

// Pixels as runs laid out in bands, as a QRegion lays out its rectangles: sorted by top, then by
// left; the runs of one band share their top and bottom, bands never overlap, and the runs of a
// band neither overlap nor touch. Rows that have the same runs make one band.
using Runs = std::vector<QRect>;

// What a repaint's rectangle costs, in pixels of area: a paint and an X server spend about as
// long on one more rectangle as on this many more pixels, and on each of its rows as on
// RowCost more pixels.
inline constexpr int RectangleCost = 1024;
inline constexpr int RowCost = 16;

// Runs from rectangles laid out in bands whose neighbours may have the same columns, such as
// one-row rectangles sorted by row, then by column, that neither overlap nor touch.
Runs Banded(const std::vector<QRect>& rows);

// The pixels that lie in exactly one of a and b.
Runs Difference(const Runs& a, const Runs& b);

// Few rectangles that cover the runs, as a region: a band grows over the rows below it while
// that lowers what it costs for each pixel it covers, and a gap is painted over where that costs
// less than another rectangle.
QRegion Cover(const Runs& runs, int rectangleCost = RectangleCost);

// The parts of the runs inside the rectangle, those of bands that line up joined into one
// rectangle, so that each can be filled at once.
void Inside(const Runs& runs, const QRect& rect, std::vector<QRect>& pieces);
