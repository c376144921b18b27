#include "files/ClipboardImage.h"

#include "files/BmpWriter.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A canvas this large is copied in bands on a few threads: fresh memory then faults in, and
// the copying goes on, side by side.
constexpr qsizetype BandedBytes = qsizetype(8) << 20;
constexpr int MostBands = 8;

// Rows [top, bottom) of one picture onto another's; each row's first `bytes` bytes.
struct Rows {
    const uchar* from;
    qsizetype fromStride;
    uchar* to;
    qsizetype toStride;
    std::size_t bytes;

    void Copy(int top, int bottom) const
    {
        for (int y = top; y < bottom; ++y)
            std::memcpy(to + y * toStride, from + y * fromStride, bytes);
    }
};

void CopyPixels(const QImage& from, QImage& to)
{
    const int height = to.height();
    // The threads write through bits() taken here once: none of them touches the QImage.
    const Rows rows{from.constBits(), from.bytesPerLine(), to.bits(), to.bytesPerLine(),
                    std::size_t(to.width()) * 4};
    const int bands = to.sizeInBytes() < BandedBytes
                          ? 1
                          : int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MostBands)));
    const int band = (height + bands - 1) / bands;
    std::vector<std::jthread> helpers;
    int top = band;
    try {
        for (; top < height; top += band)
            helpers.emplace_back([rows, top, bottom = std::min(top + band, height)] {
                rows.Copy(top, bottom);
            });
    } catch (const std::system_error&) {
        // No thread for the rest: this one copies it.
        rows.Copy(top, height);
    }
    rows.Copy(0, std::min(band, height));
}

QByteArray Encoded(const QImage& pixels, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(pixels) ? bytes : QByteArray();
}

} // namespace

std::unique_ptr<ClipboardImage> ClipboardImage::Copy(const QImage& buffer, QSize size,
                                                     ClipboardImage* previous)
{
    size = size.boundedTo(buffer.size());
    if (buffer.format() != QImage::Format_RGB32 || size.isEmpty())
        return nullptr;
    QImage pixels;
    // Memory that has held a copy before is mapped already; fresh memory faults in a page at a
    // time, which costs more than the copying.
    if (previous && previous->pixels_.size() == size && previous->pixels_.isDetached())
        pixels = std::move(previous->pixels_);
    else
        pixels = QImage(size, QImage::Format_RGB32);
    if (pixels.isNull())
        return nullptr;
    CopyPixels(buffer, pixels);
    return std::unique_ptr<ClipboardImage>(new ClipboardImage(std::move(pixels)));
}

QStringList ClipboardImage::formats() const
{
    // Qt offers other programs every format it writes for an image; PNG goes first.
    return {QStringLiteral("image/png"), QStringLiteral("image/bmp"),
            QStringLiteral("application/x-qt-image")};
}

QVariant ClipboardImage::retrieveData(const QString& mimeType, QMetaType) const
{
    if (pixels_.isNull())
        return {};
    if (mimeType == QLatin1String("image/png"))
        return Encoded(pixels_, "png", PngQuality);
    if (mimeType == QLatin1String("image/bmp")) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        return WriteBmp24(pixels_, buffer) ? bytes : QByteArray();
    }
    if (mimeType == QLatin1String("application/x-qt-image"))
        return pixels_;
    return {};
}
