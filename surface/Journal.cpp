#include "surface/Journal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int TileSide = 1 << Journal::TileShift;

const QRgb* PixelAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y)) + x;
}

// The smallest rectangle holding every pixel of `rect` whose old value differs from the image's.
QRect ChangedPart(const QImage& image, const QRect& rect, const QRgb* old)
{
    const QRect area = rect & image.rect();
    int left = area.right() + 1, right = area.left() - 1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* was = old + std::size_t(y - rect.top()) * std::size_t(rect.width())
                          + std::size_t(area.left() - rect.left());
        const QRgb* now = PixelAt(image, area.left(), y);
        if (std::memcmp(was, now, std::size_t(area.width()) * sizeof(QRgb)) == 0)
            continue;
        int x0 = 0;
        while (was[x0] == now[x0])
            ++x0;
        int x1 = area.width() - 1;
        while (was[x1] == now[x1])
            --x1;
        left = std::min(left, area.left() + x0);
        right = std::max(right, area.left() + x1);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CopyRows(const QRgb* from, int fromStride, QRgb* to, int toStride, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(toStride),
                    from + std::size_t(y) * std::size_t(fromStride), std::size_t(width) * sizeof(QRgb));
}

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

void Journal::SaveTile(const QImage& image, int tx, int ty)
{
    if (lost_ || tx < 0 || ty < 0)
        return;
    const QRect rect = QRect(tx * TileSide, ty * TileSide, TileSide, TileSide) & image.rect();
    if (rect.isEmpty())
        return;
    try {
        MarkSaved(tx, ty, true);
        const std::size_t offset = tilePixels_.size();
        tilePixels_.resize(offset + std::size_t(rect.width()) * std::size_t(rect.height()));
        tiles_.push_back({rect, offset});
        CopyRows(PixelAt(image, rect.left(), rect.top()), int(image.bytesPerLine() / 4),
                 tilePixels_.data() + offset, rect.width(), rect.width(), rect.height());
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
}

void Journal::FinishTiles(const QImage& image)
{
    if (tiles_.empty())
        return;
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
            PixelPatch patch;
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
            changes_.list.emplace_back(std::move(patch));
        }
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
    for (const Tile& tile : tiles_)
        MarkSaved(tile.rect.left() >> TileShift, tile.rect.top() >> TileShift, false);
    tiles_.clear();
    tilePixels_.clear();
    tilePixels_.shrink_to_fit();
    lastTx_ = lastTy_ = -1;
}

void Journal::Filled(PixelMask mask, QRgb old, QRgb fill)
{
    try {
        changes_.list.emplace_back(FillPatch{std::move(mask), old, fill, true});
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
}

void Journal::Replaced(Contents before)
{
    try {
        changes_.list.emplace_back(ContentsPatch{std::move(before)});
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
}

bool Journal::Keep(const QImage& image, const QRect& rect)
{
    FinishTiles(image);
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return true;
    try {
        PixelPatch patch;
        patch.pieces.push_back({area, 0});
        // Each pixel is written once, row after row, with no zeroing before.
        patch.pixels.reserve(std::size_t(area.width()) * std::size_t(area.height()));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb* row = PixelAt(image, area.left(), y);
            patch.pixels.insert(patch.pixels.end(), row, row + area.width());
        }
        changes_.list.emplace_back(std::move(patch));
    } catch (const std::bad_alloc&) {
        return false;
    }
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
    return changes_.Bytes() + tilePixels_.capacity() * sizeof(QRgb) + tiles_.capacity() * sizeof(Tile);
}
