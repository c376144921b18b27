// What the journal does when memory runs short: it keeps the whole area being drawn on at once,
// and asks for room.
#include "surface/Journal.h"

#include "surface/PixelRows.h"

#include <algorithm>
#include <new>

using pixelrows::ChangedPart;
using pixelrows::CopyRows;
using pixelrows::PixelAt;

bool Journal::KeepWhole(const QImage& image, const QRect& area)
{
    if (lost_ || whole_)
        return false;
    QRect rect = area & image.rect();
    for (const Tile& tile : tiles_)
        rect |= tile.rect;
    if (rect.isEmpty())
        return false;
    PixelPatch patch;
    try {
        patch.pixels.resize(std::size_t(rect.width()) * std::size_t(rect.height()));
        patch.pieces.push_back({rect, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    CopyRows(PixelAt(image, rect.left(), rect.top()), int(image.bytesPerLine() / 4),
             patch.pixels.data(), rect.width(), rect.width(), rect.height());
    // The tiles kept so far hold what their pixels were before they changed.
    for (const Tile& tile : tiles_)
        CopyRows(tilePixels_.data() + tile.offset, tile.rect.width(),
                 patch.pixels.data() + std::size_t(tile.rect.top() - rect.top()) * std::size_t(rect.width())
                     + std::size_t(tile.rect.left() - rect.left()),
                 rect.width(), tile.rect.width(), tile.rect.height());
    DropTiles();
    whole_ = std::move(patch);
    wholeRect_ = rect;
    return true;
}

void Journal::Lost()
{
    lost_ = true;
    // What was kept of the step is of no use now, and the memory may be.
    DropTiles();
    whole_.reset();
}

bool Journal::Reserve(std::size_t count)
{
    for (;;) {
        try {
            if (count > changes_.list.capacity())
                changes_.list.reserve(std::max(count, changes_.list.capacity() * 2));
            return true;
        } catch (const std::bad_alloc&) {
        }
        if (!MakeRoom())
            return false;
    }
}

void Journal::FinishWhole(const QImage& image)
{
    const QRect rect = wholeRect_;
    const QRect part = ChangedPart(image, rect, whole_->pixels.data());
    // Only the rectangle that changed is kept, when there is memory for the copy.
    if (!part.isEmpty() && part != rect) {
        try {
            PixelPatch smaller;
            smaller.pixels.resize(std::size_t(part.width()) * std::size_t(part.height()));
            smaller.pieces.push_back({part, 0});
            CopyRows(whole_->pixels.data() + std::size_t(part.top() - rect.top()) * std::size_t(rect.width())
                         + std::size_t(part.left() - rect.left()),
                     rect.width(), smaller.pixels.data(), part.width(), part.width(), part.height());
            *whole_ = std::move(smaller);
        } catch (const std::bad_alloc&) {
        }
    }
    if (!part.isEmpty())
        changes_.list.emplace_back(std::move(*whole_));
    whole_.reset();
}
