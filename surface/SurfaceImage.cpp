// The surface's image: making it, growing it with room to spare, replacing it with a picture,
// and putting back what a step changed.
#include "surface/Surface.h"

#include "surface/Changes.h"
#include "surface/Journal.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// A row that is a multiple of 1 KiB long puts a column's pixels in few cache sets, which makes
// a walk down a column, as a fill of narrow shapes does, miss the cache at every step.
int Padded(int width) { return width % 256 == 0 ? width + 16 : width; }

// Its pixels hold nothing until they are laid down, and take no memory till then.
QImage NewImage(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    return QImage(Padded(size.width()), size.height(), QImage::Format_RGB32);
}

QRgb* Row(QImage& image, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }

// What the image is to hold for a size it does not: a jump past half as much again on a side
// is a new size and gets what it asks; a smaller step gets room on both sides, so that a window
// dragged larger a pixel at a time, however it is dragged, grows its image only a few times.
struct Room {
    QSize size;
    bool step;
};
Room Roomy(QSize asked, QSize had)
{
    const bool jump = asked.width() > had.width() * Surface::Jump || asked.height() > had.height() * Surface::Jump;
    const auto side = [jump](int asked, int had) {
        if (jump)
            return std::max(asked, had);
        return std::max(had, int(std::min(std::ceil(asked * Surface::Room), double(std::numeric_limits<int>::max() / 8))));
    };
    return {{Padded(side(asked.width(), had.width())), side(asked.height(), had.height())}, !jump};
}

// Makes the image hold at least `size` pixels, keeping what it shows. Given pages, a step puts
// the image in pages of its own, where the next steps grow it in place.
bool GrowTo(QImage& image, ShownRows& shown, QSize size, PagedImage* paged = nullptr)
{
    const QSize had = image.size();
    if (size.width() <= had.width() && size.height() <= had.height())
        return true;
    // Room to spare, so that the next steps of a growing window find it; no more than is
    // needed when there is no memory for the room.
    const Room room = Roomy(size, had);
    paged = room.step ? paged : nullptr;
    if (paged && paged->Holds(image) && paged->Grow(image, room.size, shown)) {
        shown.Resize(image.height());
        return true;
    }
    QImage grown = paged ? paged->Make(room.size) : QImage(room.size, QImage::Format_RGB32);
    if (grown.isNull())
        grown = QImage(size.expandedTo(had), QImage::Format_RGB32);
    if (grown.isNull())
        return false;
    // Only what was ever shown is copied; memory past it was never touched and costs nothing.
    uchar* const to = grown.bits();
    const uchar* const from = image.constBits();
    for (int y = 0; y < had.height(); ++y)
        std::memcpy(to + y * grown.bytesPerLine(), from + y * image.bytesPerLine(),
                    std::size_t(shown.Width(y)) * 4);
    shown.Resize(grown.height());
    const bool freed = image.isDetached();
    image = std::move(grown);
#ifdef __GLIBC__
    // malloc would keep the old image's memory when its heap held it: it goes back at once.
    if (freed)
        malloc_trim(0);
#endif
    return true;
}

// Makes the image no larger than the pixels that `extent` says hold the picture; the rest was
// only uncovered since and shows the background, which growing the image again gives back.
// Nothing changes when that is no smaller, or there is no memory for it.
void CropTo(Contents& contents, const ShownRows& extent)
{
    const QImage& image = contents.image;
    int rows = std::min(extent.Rows(), image.height());
    while (rows > 0 && extent.Width(rows - 1) == 0)
        --rows;
    int width = 0;
    for (int y = 0; y < rows; ++y)
        width = std::max(width, extent.Width(y));
    width = std::min(width, image.width());
    const int cropWidth = Padded(std::max(width, 1)), cropHeight = std::max(rows, 1);
    if (std::int64_t(cropWidth) * cropHeight >= std::int64_t(image.width()) * image.height())
        return;
    try {
        Contents cropped{QImage(cropWidth, cropHeight, QImage::Format_RGB32), extent};
        if (cropped.image.isNull())
            return;
        cropped.shown.Resize(cropHeight);
        for (int y = 0; y < rows; ++y)
            std::memcpy(cropped.image.scanLine(y), image.constScanLine(y),
                        std::size_t(std::min(extent.Width(y), width)) * 4);
        contents = std::move(cropped);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

Surface::Surface(QSize size, Colour background, double scale)
    : image_(NewImage(size)), shown_(image_.height(), 0),
      size_(size.expandedTo(QSize(1, 1))), background_(background), scale_(scale)
{
}

bool Surface::Grow(QSize size) { return GrowTo(image_, shown_, size, &paged_); }

void Surface::Uncover(QSize size) { shown_.Uncover(image_, size, ToQRgb(background_)); }

void Surface::LayDownBackground() const
{
    shown_.Uncover(image_, size_, ToQRgb(background_));
    blank_ = false;
}

bool Surface::Resize(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    if (!Grow(size))
        return false;
    // A blank surface's new pixels wait with the others until they are needed.
    if (!blank_)
        Uncover(size);
    size_ = size;
    return true;
}

bool Surface::SetPicture(QImage picture)
{
    if (!picture.isNull() && picture.format() != QImage::Format_RGB32) {
        picture.convertTo(QImage::Format_RGB32);
        if (picture.isNull())
            return false;
    }
    Contents next;
    // A picture shared with its caller would be copied at the first stroke: copy it now.
    if (picture.size() == size_ && picture.isDetached()) {
        next.image = std::move(picture);
    } else {
        next.image = QImage(Padded(size_.width()), size_.height(), QImage::Format_RGB32);
        if (next.image.isNull())
            return false;
        // Each pixel is written once: from the picture where it reaches, else the background.
        const int w = std::min(picture.width(), size_.width());
        const int h = std::min(picture.height(), size_.height());
        const QRgb back = ToQRgb(background_);
        for (int y = 0; y < size_.height(); ++y) {
            QRgb* line = Row(next.image, y);
            const int covered = y < h ? w : 0;
            if (covered > 0)
                std::memcpy(line, picture.constScanLine(y), std::size_t(covered) * 4);
            std::fill(line + covered, line + size_.width(), back);
        }
    }
    ShownRows covered;
    try {
        next.shown = ShownRows(size_.height(), size_.width());
        covered = next.shown;
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (journal_)
        journal_->Flush(image_);
    // A blank image goes to the journal as it is: put back, it is laid down then.
    std::swap(image_, next.image);
    std::swap(shown_, next.shown);
    blank_ = false;
    if (journal_)
        journal_->Replaced({std::move(next), std::move(covered)});
    Touched(image_.rect());
    return true;
}

bool Surface::PaintPicture(const QImage& picture)
{
    const QRect area = picture.rect() & QRect(QPoint(), size_);
    if (area.isEmpty())
        return true;
    const QImage pixels = picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return false;
    // The journal keeps, and the rest of the image shows, the background of a blank surface.
    LayDown();
    if (journal_ && !journal_->Keep(image_, area))
        return false;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(Row(image_, y), pixels.constScanLine(y), std::size_t(area.width()) * 4);
    Touched(area);
    return true;
}

bool Surface::Revert(Changes& changes)
{
    LayDown();
    // Only an image put back whole can need memory, to cover what the surface shows now; it is
    // made ready first, so that a failure leaves everything as it was. What its picture covered
    // is noted before it grows, for when it is put aside again.
    std::vector<ShownRows> covered;
    try {
        for (Change& change : changes.list)
            if (auto* whole = std::get_if<ContentsPatch>(&change)) {
                covered.push_back(whole->contents.shown);
                if (!GrowTo(whole->contents.image, whole->contents.shown, size_))
                    return false;
                whole->contents.shown.Uncover(whole->contents.image, size_, ToQRgb(background_));
            }
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (auto it = changes.list.rbegin(); it != changes.list.rend(); ++it) {
        if (auto* patch = std::get_if<PixelPatch>(&*it)) {
            for (const PixelPatch::Piece& piece : patch->pieces) {
                const QRect area = piece.rect & image_.rect();
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    QRgb* now = Row(image_, y) + area.left();
                    QRgb* kept = patch->pixels.data() + piece.offset
                                 + std::size_t(y - piece.rect.top()) * std::size_t(piece.rect.width())
                                 + std::size_t(area.left() - piece.rect.left());
                    std::swap_ranges(now, now + area.width(), kept);
                }
                Touched(area);
            }
        } else if (auto* fill = std::get_if<FillPatch>(&*it)) {
            fill->mask.Apply(image_, fill->filled ? fill->old : fill->fill);
            fill->filled = !fill->filled;
            Touched(fill->mask.Rect() & image_.rect());
        } else if (auto* whole = std::get_if<ContentsPatch>(&*it)) {
            std::swap(image_, whole->contents.image);
            std::swap(shown_, whole->contents.shown);
            // The image put aside keeps only what its picture covered, not what a larger
            // window uncovered since.
            CropTo(whole->contents, whole->other);
            whole->other = std::move(covered.back());
            covered.pop_back();
            Touched(image_.rect());
        }
    }
    std::reverse(changes.list.begin(), changes.list.end());
    return true;
}
