#include "surface/Journal.h"

#include "surface/PixelRows.h"

#include <algorithm>
#include <new>

using pixelrows::ChangedPart;
using pixelrows::CopyRows;
using pixelrows::PixelAt;

namespace {

constexpr int TileSide = 1 << Journal::TileShift;

} // namespace

void Journal::MarkSaved(int tx, int ty, bool saved)
{
    if (std::size_t(ty) >= saved_.size())
        saved_.resize(std::size_t(ty) + 1);
    std::vector<std::uint64_t>& row = saved_[std::size_t(ty)];
    const std::size_t word = std::size_t(tx) >> 6;
    if (word >= row.size())
        row.resize(word + 1);
    const std::uint64_t bit = std::uint64_t(1) << (tx & 63);
    row[word] = saved ? row[word] | bit : row[word] & ~bit;
}

void Journal::SaveTiles(const QImage& image, const QRect& area, int y, int x0, int x1)
{
    const int ty = y >> TileShift, first = x0 >> TileShift, last = x1 >> TileShift;
    for (int tx = first; tx <= last; ++tx) {
        if (lost_ || InWhole(y, x0, x1))
            return;
        if (!IsSaved(tx, ty))
            SaveTile(image, area, tx, ty);
    }
    // Kept whole, a tile may lie partly outside what was kept.
    if (!whole_) {
        lastTx_ = last;
        lastTy_ = ty;
    }
}

void Journal::SaveTile(const QImage& image, const QRect& area, int tx, int ty)
{
    if (tx < 0 || ty < 0)
        return;
    const QRect rect = QRect(tx * TileSide, ty * TileSide, TileSide, TileSide) & image.rect();
    if (rect.isEmpty())
        return;
    while (!KeepTile(image, tx, ty, rect)) {
        if (KeepWhole(image, area))
            return;
        if (!MakeRoom())
            return Lost();
    }
}

bool Journal::KeepTile(const QImage& image, int tx, int ty, const QRect& rect)
{
    const std::size_t offset = tilePixels_.size();
    const std::size_t end = offset + std::size_t(rect.width()) * std::size_t(rect.height());
    // Everything that needs memory comes first, so that a failure leaves nothing half done.
    try {
        MarkSaved(tx, ty, false);
        if (tiles_.size() == tiles_.capacity())
            tiles_.reserve(std::max<std::size_t>(64, tiles_.capacity() * 2));
        if (end > tilePixels_.capacity())
            tilePixels_.reserve(std::max(end, tilePixels_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    MarkSaved(tx, ty, true);
    tilePixels_.resize(end);
    tiles_.push_back({rect, offset});
    CopyRows(PixelAt(image, rect.left(), rect.top()), int(image.bytesPerLine() / 4),
             tilePixels_.data() + offset, rect.width(), rect.width(), rect.height());
    return true;
}

void Journal::DropTiles()
{
    for (const Tile& tile : tiles_)
        MarkSaved(tile.rect.left() >> TileShift, tile.rect.top() >> TileShift, false);
    tiles_.clear();
    tiles_.shrink_to_fit();
    tilePixels_.clear();
    tilePixels_.shrink_to_fit();
    lastTx_ = lastTy_ = -1;
}

void Journal::FinishTiles(const QImage& image)
{
    if (lost_ || (tiles_.empty() && !whole_))
        return;
    // Room for the changes made here, so that recording them needs no memory.
    if (!Reserve(changes_.list.size() + (whole_ ? 2 : 1)))
        return Lost();
    // What was kept whole came before the tiles kept after it.
    if (whole_)
        FinishWhole(image);
    if (tiles_.empty())
        return DropTiles();
    PixelPatch patch;
    try {
        // Each tile shrinks to the part of it that changed.
        struct Part {
            QRect rect;
            const Tile* tile;
        };
        std::vector<Part> changed;
        QRect bounds;
        std::size_t area = 0;
        for (const Tile& tile : tiles_) {
            const QRect part = ChangedPart(image, tile.rect, tilePixels_.data() + tile.offset);
            if (part.isEmpty())
                continue;
            changed.push_back({part, &tile});
            bounds |= part;
            area += std::size_t(part.width()) * std::size_t(part.height());
        }
        const auto oldPixels = [this](const Tile& tile, const QRect& part) {
            return tilePixels_.data() + tile.offset
                   + std::size_t(part.top() - tile.rect.top()) * std::size_t(tile.rect.width())
                   + std::size_t(part.left() - tile.rect.left());
        };
        if (!changed.empty()) {
            const std::size_t boundsArea = std::size_t(bounds.width()) * std::size_t(bounds.height());
            const std::size_t pieceCost = sizeof(PixelPatch::Piece) / sizeof(QRgb);
            if (boundsArea <= area + changed.size() * pieceCost) {
                // One rectangle holds them all for less; what did not change is as it is now.
                patch.pixels.resize(boundsArea);
                CopyRows(PixelAt(image, bounds.left(), bounds.top()), int(image.bytesPerLine() / 4),
                         patch.pixels.data(), bounds.width(), bounds.width(), bounds.height());
                patch.pieces.push_back({bounds, 0});
                for (const Part& part : changed)
                    CopyRows(oldPixels(*part.tile, part.rect), part.tile->rect.width(),
                             patch.pixels.data()
                                 + std::size_t(part.rect.top() - bounds.top()) * std::size_t(bounds.width())
                                 + std::size_t(part.rect.left() - bounds.left()),
                             bounds.width(), part.rect.width(), part.rect.height());
            } else {
                patch.pixels.resize(area);
                patch.pieces.reserve(changed.size());
                std::size_t offset = 0;
                for (const Part& part : changed) {
                    CopyRows(oldPixels(*part.tile, part.rect), part.tile->rect.width(),
                             patch.pixels.data() + offset, part.rect.width(), part.rect.width(),
                             part.rect.height());
                    patch.pieces.push_back({part.rect, offset});
                    offset += std::size_t(part.rect.width()) * std::size_t(part.rect.height());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // No memory to keep only what changed: the tiles are kept as they are, which needs none.
        for (const Tile& tile : tiles_)
            MarkSaved(tile.rect.left() >> TileShift, tile.rect.top() >> TileShift, false);
        patch.pieces = std::move(tiles_);
        patch.pixels = std::move(tilePixels_);
    }
    if (!patch.pieces.empty())
        changes_.list.emplace_back(std::move(patch));
    DropTiles();
}

void Journal::Flush(const QImage& image)
{
    FinishTiles(image);
    if (!lost_ && !Reserve(changes_.list.size() + 1))
        Lost();
}

void Journal::Filled(PixelMask mask, QRgb old, QRgb fill)
{
    if (lost_)
        return;
    try {
        changes_.list.emplace_back(FillPatch{std::move(mask), old, fill, true});
    } catch (const std::bad_alloc&) {
        Lost();
    }
}

void Journal::Replaced(ContentsPatch before)
{
    if (lost_)
        return;
    try {
        changes_.list.emplace_back(std::move(before));
    } catch (const std::bad_alloc&) {
        Lost();
    }
}

bool Journal::Keep(const QImage& image, const QRect& rect)
{
    // The changes before come first, and there is room to record this one.
    Flush(image);
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return true;
    if (lost_)
        return false;
    PixelPatch patch;
    for (;;) {
        try {
            patch.pieces.push_back({area, 0});
            patch.pixels.reserve(std::size_t(area.width()) * std::size_t(area.height()));
            break;
        } catch (const std::bad_alloc&) {
            patch = PixelPatch();
        }
        if (!MakeRoom())
            return false;
    }
    // Each pixel is written once, row after row, with no zeroing before.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = PixelAt(image, area.left(), y);
        patch.pixels.insert(patch.pixels.end(), row, row + area.width());
    }
    changes_.list.emplace_back(std::move(patch));
    return true;
}

Changes Journal::TakeStep(const QImage& image, bool* lost)
{
    FinishTiles(image);
    if (lost)
        *lost = lost_;
    Changes step = lost_ ? Changes() : std::move(changes_);
    changes_ = Changes();
    lost_ = false;
    return step;
}

std::size_t Journal::Bytes() const
{
    return changes_.Bytes() + tilePixels_.capacity() * sizeof(QRgb) + tiles_.capacity() * sizeof(Tile)
           + (whole_ ? whole_->Bytes() : 0);
}
