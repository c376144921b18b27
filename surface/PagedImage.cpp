#include "surface/PagedImage.h"

#include "surface/Contents.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

using Pages = PagedImage::Pages;

// What each image's cleanup frees: its share of the pages, unmapped with the last share.
using Share = std::shared_ptr<Pages>;

void Release(void* info)
{
    const std::unique_ptr<Share> share(static_cast<Share*>(info));
    if ((*share)->base)
        munmap((*share)->base, (*share)->bytes);
}

std::size_t PageBytes(QSize size)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = std::size_t(size.width()) * 4 * std::size_t(size.height());
    return (bytes + page - 1) / page * page;
}

bool Fits(QSize size)
{
    return size.width() > 0 && size.height() > 0
           && std::size_t(size.width()) * 4 * std::size_t(size.height()) < std::size_t(std::numeric_limits<qsizetype>::max() / 2);
}

QImage Wrap(std::unique_ptr<Share> share, QSize size)
{
    auto* bits = static_cast<uchar*>((*share)->base);
    QImage image(bits, size.width(), size.height(), qsizetype(size.width()) * 4, QImage::Format_RGB32, Release,
                 share.get());
    if (image.isNull())
        munmap((*share)->base, (*share)->bytes);
    else
        share.release();
    return image;
}

} // namespace

QImage PagedImage::Make(QSize size)
{
    if (!Fits(size))
        return {};
    try {
        auto share = std::make_unique<Share>(std::make_shared<Pages>(Pages{nullptr, PageBytes(size)}));
        void* base = mmap(nullptr, (*share)->bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return {};
        (*share)->base = base;
        const std::weak_ptr<Pages> pages = *share;
        QImage image = Wrap(std::move(share), size);
        if (!image.isNull())
            pages_ = pages;
        return image;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool PagedImage::Holds(const QImage& image) const
{
    const std::shared_ptr<Pages> pages = pages_.lock();
    return pages && pages->base == image.constBits() && image.isDetached();
}

bool PagedImage::Grow(QImage& image, QSize size, const ShownRows& shown)
{
    const std::shared_ptr<Pages> pages = pages_.lock();
    if (!pages || !Fits(size) || size.width() < image.width() || size.height() < image.height())
        return false;
    std::unique_ptr<Share> share;
    try {
        share = std::make_unique<Share>(std::make_shared<Pages>(Pages{nullptr, PageBytes(size)}));
    } catch (const std::bad_alloc&) {
        return false;
    }
    void* base = mremap(pages->base, pages->bytes, (*share)->bytes, MREMAP_MAYMOVE);
    if (base == MAP_FAILED)
        return false;
    // The rows move to the longer stride from the last up, each into memory no row left to
    // move holds.
    auto* bits = static_cast<uchar*>(base);
    const std::size_t from = std::size_t(image.bytesPerLine()), to = std::size_t(size.width()) * 4;
    if (to != from)
        for (int y = std::min(shown.Rows(), image.height()) - 1; y > 0; --y)
            std::memmove(bits + std::size_t(y) * to, bits + std::size_t(y) * from, std::size_t(shown.Width(y)) * 4);
    // The image left behind no longer owns the pages.
    pages->base = nullptr;
    (*share)->base = base;
    pages_ = *share;
    image = Wrap(std::move(share), size);
    return !image.isNull();
}
