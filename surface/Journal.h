#pragma once

#include "surface/Changes.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Keeps what a surface's pixels were before they change, so that a step can be undone. The
// surface tells it of every change before making it. Pixels drawn with the pen are kept a tile
// at a time, the first time the step touches the tile; when the step ends only the pixels
// that really changed are kept. A flood fill keeps a bit per pixel it painted, and setting a
// picture keeps the image it replaced, which costs no copy.
//
// Short of memory, it keeps the whole area being drawn on at once instead of tile by tile; short
// of that too, it asks for room (the document forgets steps of its history) and tries again;
// only when no room can be had is the step lost.
class Journal {
public:
    static constexpr int TileShift = 4; // tiles of 16 x 16 pixels

    // Frees some memory, when the journal has none; true when it did, so that trying again may
    // succeed.
    using RoomMaker = std::function<bool()>;
    void SetRoomMaker(RoomMaker makeRoom) { makeRoom_ = std::move(makeRoom); }

    // Pixels x0..x1 of row y of the image, inside the area being drawn on, are about to be
    // written.
    void Save(const QImage& image, const QRect& area, int y, int x0, int x1)
    {
        const int ty = y >> TileShift, first = x0 >> TileShift, last = x1 >> TileShift;
        // A pen's spans come many to a tile: the last tile looked at needs no second look.
        if (ty == lastTy_ && first == lastTx_ && last == lastTx_)
            return;
        SaveTiles(image, area, y, x0, x1);
    }
    // Pixels are about to change otherwise than with the pen: the pen's tiles so far become a
    // change of their own, so that changes revert in the order they were made.
    void Flush(const QImage& image);
    // A flood fill painted the marked pixels, which were `old` and are now `fill`.
    void Filled(PixelMask mask, QRgb old, QRgb fill);
    // The whole image was replaced; this is what it held.
    void Replaced(ContentsPatch before);
    // The rectangle of the image is about to be written all over: its pixels are kept as they
    // are now, in one piece. False, with nothing kept, when there is no memory for them even
    // with room made.
    bool Keep(const QImage& image, const QRect& rect);
    // Keeps what the area holds now, before a change of it that cannot be kept otherwise; false
    // when there is no memory for it either.
    bool KeepWhole(const QImage& image, const QRect& area);
    // Asks for room; false when none could be made.
    bool MakeRoom() { return makeRoom_ && makeRoom_(); }
    // A change could not be kept (no memory): the step cannot be undone.
    void Lost();
    bool IsLost() const { return lost_; }

    // Ends the step: its changes, none when no pixel changed. When one of them could not be
    // kept, `lost` says so and the changes are empty.
    Changes TakeStep(const QImage& image, bool* lost = nullptr);
    // What the step holds so far, in bytes.
    std::size_t Bytes() const;

private:
    using Tile = PixelPatch::Piece; // its rectangle in the image, clipped to it

    bool IsSaved(int tx, int ty) const
    {
        if (tx < 0 || ty < 0 || std::size_t(ty) >= saved_.size())
            return false;
        const std::vector<std::uint64_t>& row = saved_[std::size_t(ty)];
        const std::size_t word = std::size_t(tx) >> 6;
        return word < row.size() && (row[word] >> (tx & 63) & 1) != 0;
    }
    bool InWhole(int y, int x0, int x1) const
    {
        return whole_ && y >= wholeRect_.top() && y <= wholeRect_.bottom() && x0 >= wholeRect_.left()
               && x1 <= wholeRect_.right();
    }
    void SaveTiles(const QImage& image, const QRect& area, int y, int x0, int x1);
    void SaveTile(const QImage& image, const QRect& area, int tx, int ty);
    bool KeepTile(const QImage& image, int tx, int ty, const QRect& rect);
    void MarkSaved(int tx, int ty, bool saved);
    // Makes the list of changes hold `count` without growing again; false when there is no
    // memory for it, even with room made.
    bool Reserve(std::size_t count);
    // Turns the tiles kept so far into a change holding only the pixels that differ now.
    void FinishTiles(const QImage& image);
    void FinishWhole(const QImage& image);
    void DropTiles();

    std::vector<Tile> tiles_;
    std::vector<QRgb> tilePixels_;
    std::vector<std::vector<std::uint64_t>> saved_; // a bit per tile, by tile row
    std::optional<PixelPatch> whole_; // the area drawn on, as it was, when tiles could not be had
    QRect wholeRect_;
    Changes changes_;
    RoomMaker makeRoom_;
    bool lost_ = false;
    int lastTx_ = -1, lastTy_ = -1; // a tile known to be saved
};
