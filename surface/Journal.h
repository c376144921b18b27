#pragma once

#include "surface/Changes.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

// Keeps what a surface's pixels were before they change, so that a step can be undone. The
// surface tells it of every change before making it. Pixels drawn with the pen are kept a tile
// at a time, the first time the step touches the tile; when the step ends only the pixels
// that really changed are kept. A flood fill keeps a bit per pixel it painted, and setting a
// picture keeps the image it replaced, which costs no copy.
class Journal {
public:
    static constexpr int TileShift = 4; // tiles of 16 x 16 pixels

    // Pixels x0..x1 of row y of the image are about to be written.
    void Save(const QImage& image, int y, int x0, int x1)
    {
        const int ty = y >> TileShift, first = x0 >> TileShift, last = x1 >> TileShift;
        // A pen's spans come many to a tile: the last tile looked at needs no second look.
        if (ty == lastTy_ && first == lastTx_ && last == lastTx_)
            return;
        for (int tx = first; tx <= last; ++tx)
            if (!IsSaved(tx, ty))
                SaveTile(image, tx, ty);
        lastTx_ = last;
        lastTy_ = ty;
    }
    // Pixels are about to change otherwise than with the pen: the pen's tiles so far become a
    // change of their own, so that changes revert in the order they were made.
    void Flush(const QImage& image) { FinishTiles(image); }
    // A flood fill painted the marked pixels, which were `old` and are now `fill`.
    void Filled(PixelMask mask, QRgb old, QRgb fill);
    // The whole image was replaced; this is what it held.
    void Replaced(Contents before);
    // The rectangle of the image is about to be written all over: its pixels are kept as they
    // are now, in one piece. False, with nothing kept, when there is no memory for them.
    bool Keep(const QImage& image, const QRect& rect);
    // A change could not be kept (no memory): the step cannot be undone.
    void Lost() { lost_ = true; }

    // Ends the step: its changes, none when no pixel changed. When one of them could not be
    // kept, `lost` says so and the changes are empty.
    Changes TakeStep(const QImage& image, bool* lost = nullptr);
    // What the step holds so far, in bytes.
    std::size_t Bytes() const;

private:
    struct Tile {
        QRect rect; // in the image, clipped to it
        std::size_t offset;
    };

    bool IsSaved(int tx, int ty) const
    {
        if (tx < 0 || ty < 0 || std::size_t(ty) >= saved_.size())
            return false;
        const std::vector<std::uint64_t>& row = saved_[std::size_t(ty)];
        const std::size_t word = std::size_t(tx) >> 6;
        return word < row.size() && (row[word] >> (tx & 63) & 1) != 0;
    }
    void SaveTile(const QImage& image, int tx, int ty);
    void MarkSaved(int tx, int ty, bool saved);
    // Turns the tiles kept so far into a change holding only the pixels that differ now.
    void FinishTiles(const QImage& image);

    std::vector<Tile> tiles_;
    std::vector<QRgb> tilePixels_;
    std::vector<std::vector<std::uint64_t>> saved_; // a bit per tile, by tile row
    Changes changes_;
    bool lost_ = false;
    int lastTx_ = -1, lastTy_ = -1; // a tile known to be saved
};
