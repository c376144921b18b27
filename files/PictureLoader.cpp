#include "files/PictureLoader.h"

#include "core/NativePath.h"
#include "files/BmpReading.h"
#include "files/DecodePlan.h"
#include "files/EndWatch.h"
#include "files/PictureFile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace {

LoadedPicture Failure(const QString& reason) { return {QImage(), reason, QString()}; }

// Qt's allocation limit holds for every reader of the process: a load sets it for its own
// decoding and gives back the one it found, so that other readers are not held to it.
class AllocationLimit {
public:
    explicit AllocationLimit(int mib) { QImageReader::setAllocationLimit(mib); }
    ~AllocationLimit() { QImageReader::setAllocationLimit(before_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    const int before_ = QImageReader::allocationLimit();
};

const QString Damaged = QStringLiteral("the picture is damaged or incomplete");
const QString NoMemory = QStringLiteral("not enough memory to open the picture");

// A device-independent bitmap without the file header starts with the size of its info
// header instead of "BM".
bool IsHeaderlessDib(const QByteArray& head)
{
    if (head.size() < 16)
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(head.constData());
    return headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108
           || headerSize == 124;
}

// The format by content. A header-less DIB has no signature to be recognised by; it is read
// as one only when nothing else claims the content.
QByteArray FormatOf(QFile& file)
{
    QByteArray format;
    {
        QImageReader probe(&file);
        probe.setDecideFormatFromContent(true);
        format = probe.format().toLower();
    }
    if (format.isEmpty() && IsHeaderlessDib(file.peek(16)))
        format = "dib";
    file.seek(0);
    if (format != "bmp" && format != "dib" && format != "png" && format != "jpeg"
        && format != "gif")
        return {};
    return format;
}

// Lays every pixel over the background; the result is opaque.
void Composite(QImage& image, QRgb background)
{
    const int br = qRed(background), bg = qGreen(background), bb = qBlue(background);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 255)
                continue;
            auto mix = [a](int c, int b) { return (c * a + b * (255 - a) + 127) / 255; };
            line[x] = qRgb(mix(qRed(p), br), mix(qGreen(p), bg), mix(qBlue(p), bb));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

// The top-left part of the decoded picture as opaque RGB32, converting only that part; the
// decoded picture itself when it is that already. Null when there is no memory for it.
QImage TopLeft(const QImage& decoded, QSize part, QRgb background)
{
    part = part.boundedTo(decoded.size());
    if (decoded.format() == QImage::Format_RGB32 && part == decoded.size())
        return decoded;
    QImage view(decoded.constBits(), part.width(), part.height(), decoded.bytesPerLine(),
                decoded.format());
    view.setColorTable(decoded.colorTable());
    const bool transparent = view.hasAlphaChannel();
    const QImage::Format target = transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage out = view.format() == target ? view.copy() : view.convertToFormat(target);
    if (!out.isNull() && transparent)
        Composite(out, background);
    return out;
}


// Reads the picture in the opened file; `name` names it in a notice.
LoadedPicture LoadOpened(const OpenedFile& opened, const QString& name, Colour background, QSize canvas)
{
    if (!opened.error.isEmpty())
        return Failure(opened.error);
    if (opened.size == 0)
        return Failure(QStringLiteral("the file is empty"));
    const int fd = opened.fd.Get();
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Failure(file.errorString());

    const QByteArray format = FormatOf(file);
    if (format.isEmpty())
        return Failure(QStringLiteral("not a BMP, DIB, JPEG, GIF or PNG picture"));
    const bool bitmap = format == "bmp" || format == "dib";
    // The bitmap decoder leaves unset what the file lacks, and the JPEG and GIF decoders make
    // it up; the PNG decoder fails by itself.
    EndWatch watch(file);
    QImageReader reader(format != "png" ? static_cast<QIODevice*>(&watch) : &file, format);
    reader.setAutoDetectImageFormat(false);
    const DecodePlan plan = PlanDecoding(format, reader, fd, opened.size, canvas);
    if (!plan.refusal.isEmpty())
        return Failure(plan.refusal);
    if (plan.decoderClips && plan.part.isValid())
        reader.setClipRect(QRect(QPoint(), plan.part));
    const AllocationLimit limit(plan.allocationMiB > 0 ? plan.allocationMiB : int(MaxPictureBytes >> 20) + 1);

    QImage decoded;
    watch.ForgetPastEnd();
    if (!reader.read(&decoded) || decoded.isNull())
        return Failure(reader.error() == QImageReader::InvalidDataError ? Damaged
                                                                        : reader.errorString());
    if (bitmap && watch.RanShort())
        return Failure(Damaged);

    const QSize part = canvas.isValid() ? canvas.expandedTo(QSize(1, 1)) : decoded.size();
    QImage image = TopLeft(decoded, part, ToQRgb(background));
    decoded = QImage();
    if (image.isNull())
        return Failure(NoMemory);
    if (bitmap)
        if (const BmpRle rle = ReadBmpRle(fd, opened.size, format == "bmp");
            rle.found && !FillRleGaps(fd, rle, image, ToQRgb(background)))
            return Failure(NoMemory);
    LoadedPicture loaded{std::move(image), QString(), QString()};
    if (!bitmap && watch.ReadPastEnd())
        loaded.notice = QStringLiteral("%1 ended early: only part of the picture could be read.")
                            .arg(name);
    return loaded;
}

} // namespace

LoadedPicture LoadPicture(const QString& path, Colour background, QSize canvas)
{
    if (path.isEmpty())
        return {};
    return LoadOpened(OpenForReading(path), DisplayPath(path), background, canvas);
}

LoadedPicture LoadPictureBytes(const QByteArray& bytes, const QString& name, Colour background,
                               QSize canvas)
{
    return LoadOpened(FileOfBytes(bytes), name, background, canvas);
}

LoadedPicture LoadPicture(const QString& path, Colour background)
{
    return LoadPicture(path, background, QSize());
}
