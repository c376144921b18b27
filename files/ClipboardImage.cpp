#include "files/ClipboardImage.h"

#include "files/BmpWriter.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include <sched.h>

namespace {

// A canvas this large is copied in chunks of rows by whichever thread takes the next one, this
// one and a few helpers: fresh memory then faults in, and the copying goes on, side by side. The
// copy is done once every chunk taken is copied, so a helper that starts late on a busy machine
// finds nothing left and keeps no one waiting.
constexpr qsizetype SharedBytes = qsizetype(8) << 20;
constexpr int MostHelpers = 7;
constexpr int ChunkRows = 16;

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

struct Chunks {
    Chunks(const Rows& rows, int height)
        : rows(rows), height(height), count((height + ChunkRows - 1) / ChunkRows)
    {
    }

    const Rows rows;
    const int height;
    const int count;
    std::atomic<int> next{0}, done{0};

    void Work()
    {
        for (int c = next.fetch_add(1); c < count; c = next.fetch_add(1)) {
            rows.Copy(c * ChunkRows, std::min((c + 1) * ChunkRows, height));
            if (done.fetch_add(1) + 1 == count)
                done.notify_all();
        }
    }
};

// The processors this process may run on, which a pinned or confined process has fewer of than
// the machine.
int Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    return int(std::max(std::thread::hardware_concurrency(), 1u));
}

void CopyPixels(const QImage& from, QImage& to)
{
    // Written through bits() taken here once: no thread touches the QImage.
    const Rows rows{from.constBits(), from.bytesPerLine(), to.bits(), to.bytesPerLine(),
                    std::size_t(to.width()) * 4};
    if (to.sizeInBytes() < SharedBytes)
        return rows.Copy(0, to.height());
    const auto chunks = std::make_shared<Chunks>(rows, to.height());
    const int helpers = std::min(Processors(), MostHelpers + 1) - 1;
    for (int i = 0; i < helpers; ++i) {
        try {
            std::thread([chunks] { chunks->Work(); }).detach();
        } catch (const std::system_error&) {
            break; // this thread copies what is left
        }
    }
    chunks->Work();
    for (int done = chunks->done.load(); done < chunks->count; done = chunks->done.load())
        chunks->done.wait(done);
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
