#include "files/DecodePlan.h"

#include "files/GifLayout.h"
#include "files/JpegLayout.h"
#include "files/LeastBytes.h"
#include "files/PictureLoader.h"

#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

int BitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
}

// What an image of the format takes, rows padded to four bytes as QImage pads them.
qint64 ImageBytes(int bitsPerPixel, QSize size)
{
    return (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
}
qint64 ImageBytes(QImage::Format format, QSize size) { return ImageBytes(BitsPerPixel(format), size); }

// Qt's decoders refuse an image past their allocation limit, which they count at four bytes
// a pixel at least: the limit to give them for the image that was planned, and no larger.
int AllocationMiB(QImage::Format format, QSize size)
{
    return int(std::min<qint64>(ImageBytes(std::max(BitsPerPixel(format), 32), size) >> 20, 1 << 20)) + 1;
}

void PlanJpeg(DecodePlan& plan, QImageReader& reader, int fd)
{
    const JpegLayout layout = ReadJpegLayout(fd);
    if (layout.TooManyScans()) {
        plan.refusal = QStringLiteral("the picture is made of too many scans (more than %1 for "
                                      "%2 x %3 pixels)")
                           .arg(layout.scanLimit)
                           .arg(layout.size.width())
                           .arg(layout.size.height());
        return;
    }
    plan.decoderClips = true;
    plan.decodingBytes = ImageBytes(reader.imageFormat(), plan.part)
                         + (layout.KeepsAllCoefficients() ? layout.CoefficientBytes() : 0);
    plan.allocationMiB = AllocationMiB(reader.imageFormat(), plan.part);
}

void PlanGif(DecodePlan& plan, int fd)
{
    const GifLayout layout = ReadGifLayout(fd);
    if (layout.screen.isValid())
        plan.size = layout.screen;
    plan.decodingBytes = ImageBytes(QImage::Format_ARGB32, plan.size)
                         + (layout.keepsUnder ? ImageBytes(QImage::Format_RGB32, layout.frame.size()) : 0);
    plan.allocationMiB = AllocationMiB(QImage::Format_ARGB32, plan.size);
}

} // namespace

DecodePlan PlanDecoding(const QByteArray& format, QImageReader& reader, int fd, qint64 fileSize,
                        QSize canvas)
{
    DecodePlan plan;
    // A top-down bitmap tells its height as negative.
    const QSize size = reader.size();
    plan.size = QSize(size.width(), std::abs(size.height()));
    if (format == "gif")
        PlanGif(plan, fd);
    // A header the decoder could not read: it will fail, or the allocation limit holds it.
    if (plan.size.isEmpty())
        return {};
    plan.part = canvas.isValid() ? plan.size.boundedTo(canvas.expandedTo(QSize(1, 1))) : plan.size;
    if (format == "jpeg") {
        PlanJpeg(plan, reader, fd);
    } else if (format != "gif") {
        // The whole picture in the decoder's format.
        plan.decodingBytes = ImageBytes(reader.imageFormat(), plan.size);
        plan.allocationMiB = AllocationMiB(reader.imageFormat(), plan.size);
    }
    if (plan.refusal.isEmpty() && plan.decodingBytes > MaxPictureBytes)
        plan.refusal = QStringLiteral("the picture is too large (%1 x %2 pixels)")
                           .arg(plan.size.width())
                           .arg(plan.size.height());
    // Before the decoder allocates the picture, which it would only find it cannot fill.
    if (plan.refusal.isEmpty() && fileSize < LeastFileBytes(format, fd))
        plan.refusal = QStringLiteral("the file is too short for the %1 x %2 pixels it claims")
                           .arg(plan.size.width())
                           .arg(plan.size.height());
    return plan;
}
