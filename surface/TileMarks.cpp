#include "surface/TileMarks.h"

#include <algorithm>

void TileMarks::Mark(const QRect& r)
{
    if (r.isEmpty() || r.right() < 0 || r.bottom() < 0)
        return;
    const int x0 = std::max(r.left(), 0) >> Shift, x1 = r.right() >> Shift;
    const int y0 = std::max(r.top(), 0) >> Shift, y1 = r.bottom() >> Shift;
    if (std::size_t(y1) >= rows_.size())
        rows_.resize(std::size_t(y1) + 1);
    const std::size_t words = std::size_t(x1 >> 6) + 1;
    for (int ty = y0; ty <= y1; ++ty) {
        std::vector<std::uint64_t>& row = rows_[std::size_t(ty)];
        if (row.size() < words)
            row.resize(words, 0);
        for (int tx = x0; tx <= x1; ++tx)
            row[std::size_t(tx) >> 6] |= std::uint64_t(1) << (tx & 63);
    }
}

bool TileMarks::Any() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const std::vector<std::uint64_t>& row) {
        return std::any_of(row.begin(), row.end(), [](std::uint64_t w) { return w != 0; });
    });
}
