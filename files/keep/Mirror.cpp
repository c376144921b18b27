#include "files/keep/Mirror.h"

#include "surface/Surface.h"

#include "files/keep/KeptFile.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// The copy lies in pages of this size where the system has them: fewer pages to fault in, to
// hand to the disk and to give back when the program ends, which a close waits for.
constexpr qint64 HugePage = qint64(2) << 20;

} // namespace

void Mirror::Free::operator()(uchar* p) const { std::free(p); }

bool Mirror::Reserve(QSize size)
{
    if (HasRoomFor(size))
        return true;
    const qint64 bytes = (Bytes(size) + HugePage - 1) / HugePage * HugePage;
    std::unique_ptr<uchar, Free> buffer(static_cast<uchar*>(std::aligned_alloc(HugePage, std::size_t(bytes))));
    if (!buffer)
        return false;
    ::madvise(buffer.get(), std::size_t(bytes), MADV_HUGEPAGE);
    std::memset(buffer.get(), 0, std::size_t(bytes));
    buffer_ = std::move(buffer);
    capacity_ = bytes;
    size_ = QSize();
    return true;
}

bool Mirror::Update(Surface& surface)
{
    const QSize size = surface.Size();
    const QImage& image = surface.Buffer();
    const std::size_t rowBytes = std::size_t(size.width()) * 4;
    const auto copyRows = [&](const QRect& r) {
        const std::size_t left = std::size_t(r.left()) * 4, bytes = std::size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(buffer_.get() + std::size_t(y) * rowBytes + left, image.constScanLine(y) + left, bytes);
    };
    if (size != size_) {
        // Another size: everything, in one piece where the rows follow each other unpadded.
        if (!Reserve(size))
            return false;
        if (std::size_t(image.bytesPerLine()) == rowBytes)
            std::memcpy(buffer_.get(), image.constBits(), rowBytes * std::size_t(size.height()));
        else
            copyRows(QRect(QPoint(), size));
        size_ = size;
    } else {
        surface.Changed().ForEachRun(size, copyRows);
    }
    surface.ClearChanged();
    return true;
}

QImage Mirror::Image() const
{
    if (size_.isEmpty())
        return {};
    return QImage(static_cast<const uchar*>(buffer_.get()), size_.width(), size_.height(),
                  qsizetype(size_.width()) * 4, QImage::Format_RGB32);
}
