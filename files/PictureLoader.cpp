#include "files/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace {

LoadedPicture Failure(const QString& reason) { return {QImage(), reason}; }

// A device-independent bitmap without the file header starts with the size of its info
// header instead of "BM".
bool IsHeaderlessDib(const QByteArray& head)
{
    if (head.size() < 16)
        return false;
    quint32 headerSize = 0;
    std::memcpy(&headerSize, head.constData(), 4);
    headerSize = qFromLittleEndian(headerSize);
    return headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108
           || headerSize == 124;
}

// Lays every pixel over the background; the result is opaque.
void Composite(QImage& image, QRgb background)
{
    image.convertTo(QImage::Format_ARGB32);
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

} // namespace

LoadedPicture LoadPicture(const QString& path, Colour background)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return Failure(QStringLiteral("no such file"));
    if (info.isDir())
        return Failure(QStringLiteral("it is a folder, not a file"));
    // Opening a pipe would wait for a writer, and a device may never end.
    if (!info.isFile())
        return Failure(QStringLiteral("it is not a regular file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(file.errorString());
    if (file.size() == 0)
        return Failure(QStringLiteral("the file is empty"));

    // A header-less DIB has no signature to be recognised by; it is read as one only when
    // nothing else claims the content.
    QImageReader probe(&file);
    probe.setDecideFormatFromContent(true);
    QByteArray format = probe.format().toLower();
    if (format.isEmpty() && IsHeaderlessDib(file.peek(16)))
        format = "dib";
    if (format != "bmp" && format != "dib" && format != "png" && format != "jpeg"
        && format != "gif")
        return Failure(QStringLiteral("not a BMP, DIB, JPEG, GIF or PNG picture"));
    probe.setDevice(nullptr);
    file.seek(0);
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);

    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > MaxPictureBytes)
        return Failure(QStringLiteral("the picture is too large (%1 x %2 pixels)")
                           .arg(size.width())
                           .arg(size.height()));
    reader.setAllocationLimit(int(MaxPictureBytes >> 20) + 1);

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Failure(reader.error() == QImageReader::InvalidDataError
                           ? QStringLiteral("the picture is damaged or incomplete")
                           : reader.errorString());
    if (qint64(image.width()) * image.height() * 4 > MaxPictureBytes)
        return Failure(QStringLiteral("the picture is too large (%1 x %2 pixels)")
                           .arg(image.width())
                           .arg(image.height()));

    if (image.hasAlphaChannel())
        Composite(image, ToQRgb(background));
    else if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    return {std::move(image), QString()};
}
