#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <random>
#include <vector>

// Small picture files written byte by byte, for formats Qt cannot write or for headers that
// lie about the picture.
namespace fixtures {

inline bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Bytes that are no picture at all, the same for the same seed.
inline QByteArray RandomBytes(qsizetype size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

inline void Put16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// A GIF of 4-colour frames (indexes 0-3 into the palette), colour 0 transparent when asked.
// Its codes stay 3 bits wide: a clear code follows every two pixels.
inline QByteArray Gif(int w, int h, const QList<QList<int>>& frames, const QList<QRgb>& palette,
                      bool transparent0)
{
    QByteArray out("GIF89a");
    Put16(out, w);
    Put16(out, h);
    out.append(char(0x91)); // global colour table of 4 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = palette.value(i);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    for (const QList<int>& pixels : frames) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(transparent0 ? 1 : 0));
        Put16(out, 10);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, w);
        Put16(out, h);
        out.append(char(0));
        out.append(char(2)); // minimum code size
        std::vector<int> codes;
        for (qsizetype i = 0; i < pixels.size(); ++i) {
            if (i % 2 == 0)
                codes.push_back(4);
            codes.push_back(pixels[i]);
        }
        codes.push_back(5);
        QByteArray data;
        std::uint32_t bits = 0;
        int count = 0;
        for (const int code : codes) {
            bits |= std::uint32_t(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.append(char(bits & 0xFF));
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

inline std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PngChunk(QByteArray& out, const QByteArray& type, const QByteArray& data)
{
    char be[4];
    qToBigEndian(quint32(data.size()), be);
    out.append(be, 4);
    const QByteArray chunk = type + data;
    out.append(chunk);
    qToBigEndian(Crc32(chunk), be);
    out.append(be, 4);
}

// A well-formed PNG whose header declares the given size and pixel kind (8-bit RGB unless
// told), with one short row of data.
inline QByteArray PngDeclaring(quint32 w, quint32 h, int bitDepth = 8, int colourType = 2)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    char be[4];
    qToBigEndian(w, be);
    header.append(be, 4);
    qToBigEndian(h, be);
    header.append(be, 4);
    header.append(char(bitDepth));
    header.append(char(colourType));
    header.append("\x00\x00\x00", 3);
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    PngChunk(out, "IEND", QByteArray());
    return out;
}

inline QByteArray ProgressiveJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// The JPEG with its last scan's header repeated until it has `scans` scans, each repeat with
// a few bytes of data: a file of a few hundred kilobytes that makes a decoder go over every
// block of the picture once for each scan.
inline QByteArray WithScans(const QByteArray& jpeg, int scans)
{
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    const QByteArray header = jpeg.mid(last, 2 + qFromBigEndian<quint16>(jpeg.constData() + last + 2));
    QByteArray out = jpeg.left(jpeg.size() - 2);
    for (qsizetype n = jpeg.count("\xFF\xDA"); n < scans; ++n)
        out += header + QByteArray(7, '\0');
    return out + jpeg.right(2);
}

// A run-length-encoded bitmap, 8 or 4 bits a pixel, of the given data and colours; with the
// file header, or as a header-less DIB. A negative height stands for a top-down picture.
inline QByteArray RleBmp(int w, int h, int bits, const QList<QRgb>& colours,
                         const QByteArray& data, bool fileHeader = true)
{
    auto put32 = [](QByteArray& out, quint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        out.append(le, 4);
    };
    QByteArray info;
    put32(info, 40);
    put32(info, quint32(w));
    put32(info, quint32(h));
    Put16(info, 1);
    Put16(info, bits);
    put32(info, bits == 8 ? 1 : 2);
    put32(info, quint32(data.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, quint32(colours.size()));
    put32(info, 0);
    for (const QRgb c : colours) {
        info.append(char(qBlue(c)));
        info.append(char(qGreen(c)));
        info.append(char(qRed(c)));
        info.append(char(0));
    }
    if (!fileHeader)
        return info + data;
    QByteArray out("BM");
    put32(out, quint32(14 + info.size() + data.size()));
    put32(out, 0);
    put32(out, quint32(14 + info.size()));
    return out + info + data;
}

} // namespace fixtures
