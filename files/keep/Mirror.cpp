#include "files/keep/Mirror.h"

#include "surface/Surface.h"

#include "files/keep/KeptFile.h"

#include <cstdlib>
#include <cstring>

void Mirror::Free::operator()(uchar* p) const { std::free(p); }

bool Mirror::Reserve(QSize size)
{
    if (HasRoomFor(size))
        return true;
    const qint64 bytes = (Bytes(size) + KeptPixelsAt - 1) / KeptPixelsAt * KeptPixelsAt;
    std::unique_ptr<uchar, Free> buffer(static_cast<uchar*>(std::aligned_alloc(KeptPixelsAt, std::size_t(bytes))));
    if (!buffer)
        return false;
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
