#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <vector>

// Which tiles of an image were drawn on since the marks were last cleared, so that a copy of
// the image can follow it by copying only those. Marking costs a few bit sets, whatever the
// size of the rectangle's rows.
class TileMarks {
public:
    static constexpr int Shift = 6; // tiles of 64 x 64 pixels
    static constexpr int Side = 1 << Shift;

    void Mark(const QRect& r);
    void Clear() { rows_.clear(); }
    bool Any() const;

    // Calls span(QRect) for each run of marked tiles along a row of tiles, clipped to `size`.
    template <typename Span>
    void ForEachRun(QSize size, Span&& span) const
    {
        const int tileRows = std::min(int(rows_.size()), (size.height() + Side - 1) >> Shift);
        const int tileColumns = (size.width() + Side - 1) >> Shift;
        for (int ty = 0; ty < tileRows; ++ty) {
            const std::vector<std::uint64_t>& row = rows_[std::size_t(ty)];
            const int columns = std::min(tileColumns, int(row.size()) * 64);
            for (int tx = 0; tx < columns;) {
                if (!Has(row, tx)) {
                    ++tx;
                    continue;
                }
                const int first = tx;
                while (tx < columns && Has(row, tx))
                    ++tx;
                span(QRect(first << Shift, ty << Shift, (tx - first) << Shift, Side)
                     & QRect(QPoint(), size));
            }
        }
    }

private:
    static bool Has(const std::vector<std::uint64_t>& row, int tx)
    {
        return (row[std::size_t(tx) >> 6] >> (tx & 63) & 1) != 0;
    }

    std::vector<std::vector<std::uint64_t>> rows_; // a bit per tile, by tile row
};
