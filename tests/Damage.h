#pragma once

#include "Fixtures.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// Damaged copies of small valid pictures: cut short, with bytes flipped, or with headers that
// claim absurd sizes, depths and layouts while staying well-formed where a check would catch
// the lie at once (PNG header CRCs are recomputed).
namespace damage {

struct Sample {
    QString what; // the damage, for the file's name
    QByteArray bytes;
};
using Samples = std::vector<Sample>;

inline QByteArray Le32(QByteArray b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
    return b;
}
inline QByteArray Le16(QByteArray b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
    return b;
}
inline QByteArray Be16(QByteArray b, int at, quint16 v)
{
    qToBigEndian(v, b.data() + at);
    return b;
}
inline QByteArray Byte(QByteArray b, int at, int v)
{
    b[at] = char(v);
    return b;
}

// Cut at the header's field boundaries and at spread-out lengths.
inline Samples Truncations(const QByteArray& good)
{
    Samples out;
    std::vector<int> lengths{1,  2,  3,  4,  6,  8,  10, 12, 13, 14,
                             15, 16, 18, 22, 26, 28, 30, 33, 40, 54};
    for (int k = 1; k < 16; k += 2)
        lengths.push_back(int(good.size()) * k / 16);
    lengths.push_back(int(good.size()) - 1);
    for (const int n : lengths)
        if (n > 0 && n < good.size())
            out.push_back({QStringLiteral("cut at %1").arg(n), good.left(n)});
    return out;
}

// One to four bytes changed, half of the time inside the first 64.
inline Samples Flips(const QByteArray& good, std::mt19937& random, int count)
{
    Samples out;
    for (int i = 0; i < count; ++i) {
        QByteArray b = good;
        const int flips = 1 + int(random() % 4);
        const int span = i % 2 ? int(b.size()) : std::min(64, int(b.size()));
        for (int k = 0; k < flips; ++k)
            b[int(random() % unsigned(span))] ^= char(1 + random() % 255);
        out.push_back({QStringLiteral("flip %1").arg(i), b});
    }
    return out;
}

// BITMAPINFOHEADER fields; `at` is where the info header starts (14 in a file, 0 in a DIB).
inline Samples BmpHeaders(const QByteArray& good, int at)
{
    Samples out;
    auto add = [&](const QString& what, QByteArray b) { out.push_back({what, std::move(b)}); };
    const std::pair<qint32, qint32> sizes[] = {
        {0, 7}, {13, 0}, {-1, 7}, {-13, 7}, {13, -7}, {13, -1}, {13, INT_MIN}, {INT_MIN, 7},
        {INT_MAX, 7}, {13, INT_MAX}, {INT_MAX, INT_MAX}, {1 << 30, 1 << 30}, {65536, 65536},
        {100000, 600}, {100000, 100000}, {8192, 8192}, {8193, 8192}, {1, 1 << 26}};
    for (const auto& [w, h] : sizes)
        add(QStringLiteral("size %1x%2").arg(w).arg(h),
            Le32(Le32(good, at + 4, quint32(w)), at + 8, quint32(h)));
    for (const int bpp : {0, 2, 3, 5, 7, 9, 15, 17, 31, 33, 48, 64, 255, 65535})
        add(QStringLiteral("depth %1").arg(bpp), Le16(good, at + 14, quint16(bpp)));
    for (const quint32 c : {1u, 2u, 3u, 4u, 5u, 6u, 11u, 0xFFFFFFFFu})
        add(QStringLiteral("compression %1").arg(c), Le32(good, at + 16, c));
    for (const quint32 s : {0u, 12u, 39u, 41u, 64u, 0xFFFFFFFFu})
        add(QStringLiteral("info size %1").arg(s), Le32(good, at, s));
    for (const quint32 n : {1u, 257u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        add(QStringLiteral("colours used %1").arg(n), Le32(good, at + 32, n));
    add(QStringLiteral("planes 0"), Le16(good, at + 12, 0));
    add(QStringLiteral("image size huge"), Le32(good, at + 20, 0xFFFFFFF0u));
    if (at == 14) {
        const quint32 size = quint32(good.size());
        const quint32 offsets[] = {0u, 1u, 13u, 14u, 53u, size, size + 1, 0x7FFFFFFFu, 0xFFFFFFFFu};
        for (const quint32 offset : offsets)
            add(QStringLiteral("offset %1").arg(offset), Le32(good, 10, offset));
        add(QStringLiteral("file size 0"), Le32(good, 2, 0));
    }
    return out;
}

// Offsets of the PNG chunk of a type: its length field, or -1.
inline int PngChunkAt(const QByteArray& png, const QByteArray& type)
{
    for (int at = 8; at + 8 <= png.size();) {
        if (png.mid(at + 4, 4) == type)
            return at;
        at += 12 + int(qFromBigEndian<quint32>(png.constData() + at));
    }
    return -1;
}

// IHDR fields with the chunk's CRC made right again, and chunk lengths that lie.
inline Samples PngHeaders(const QByteArray& good)
{
    Samples out;
    auto ihdr = [&](const QString& what, QByteArray b) {
        char crc[4];
        qToBigEndian(fixtures::Crc32(b.mid(12, 17)), crc);
        b.replace(29, 4, crc, 4);
        out.push_back({what, std::move(b)});
    };
    auto be32 = [](QByteArray b, int at, quint32 v) {
        qToBigEndian(v, b.data() + at);
        return b;
    };
    const std::pair<quint32, quint32> sizes[] = {
        {0, 7}, {13, 0}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}, {0x80000000, 1},
        {0xFFFFFFFF, 0xFFFFFFFF}, {100000, 100000}, {8192, 8192}, {8193, 8192}, {65536, 1024}};
    for (const auto& [w, h] : sizes)
        ihdr(QStringLiteral("size %1x%2").arg(w).arg(h), be32(be32(good, 16, w), 20, h));
    for (const int depth : {0, 3, 7, 16, 32, 255})
        ihdr(QStringLiteral("depth %1").arg(depth), Byte(good, 24, depth));
    for (const int type : {1, 3, 5, 7, 255})
        ihdr(QStringLiteral("colour type %1").arg(type), Byte(good, 25, type));
    ihdr(QStringLiteral("compression 1"), Byte(good, 26, 1));
    ihdr(QStringLiteral("filter 1"), Byte(good, 27, 1));
    for (const int interlace : {1, 2})
        ihdr(QStringLiteral("interlace %1").arg(interlace), Byte(good, 28, interlace));
    ihdr(QStringLiteral("16-bit palette"), Byte(Byte(good, 24, 16), 25, 3));
    if (const int idat = PngChunkAt(good, "IDAT"); idat > 0)
        for (const quint32 length : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            out.push_back({QStringLiteral("data length %1").arg(length), be32(good, idat, length)});
    out.push_back({QStringLiteral("header length huge"), be32(good, 8, 0xFFFFFFF0u)});
    return out;
}

// A GIF from fixtures::Gif: logical screen at 6, flags at 10, the first frame's descriptor at 33.
inline Samples GifHeaders(const QByteArray& good)
{
    Samples out;
    auto add = [&](const QString& what, QByteArray b) { out.push_back({what, std::move(b)}); };
    const std::pair<int, int> sizes[] = {{0, 0}, {65535, 65535}, {65535, 1}, {1, 65535}, {1, 1}};
    for (const auto& [w, h] : sizes) {
        add(QStringLiteral("screen %1x%2").arg(w).arg(h),
            Le16(Le16(good, 6, quint16(w)), 8, quint16(h)));
        add(QStringLiteral("frame %1x%2").arg(w).arg(h),
            Le16(Le16(good, 38, quint16(w)), 40, quint16(h)));
    }
    add(QStringLiteral("frame at 65000"), Le16(Le16(good, 34, 65000), 36, 65000));
    add(QStringLiteral("frame past the screen"), Le16(Le16(good, 34, 3), 38, 200));
    for (const int flags : {0x00, 0x87, 0xF7, 0x80})
        add(QStringLiteral("screen flags %1").arg(flags), Byte(good, 10, flags));
    add(QStringLiteral("local table 256"), Byte(good, 42, 0x87));
    add(QStringLiteral("interlaced"), Byte(good, 42, 0x40));
    for (const int code : {0, 1, 11, 12, 13, 255})
        add(QStringLiteral("code size %1").arg(code), Byte(good, 43, code));
    return out;
}

// Offset of a JPEG marker segment (its 0xFF byte), walking the segments before the scan.
inline int JpegSegmentAt(const QByteArray& jpeg, int marker)
{
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF;) {
        if (uchar(jpeg[at + 1]) == marker)
            return at;
        if (uchar(jpeg[at + 1]) == 0xDA)
            return -1;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return -1;
}

// The frame header's precision, size and components, and table lengths that lie.
inline Samples JpegHeaders(const QByteArray& good, int frameMarker)
{
    Samples out;
    auto add = [&](const QString& what, QByteArray b) { out.push_back({what, std::move(b)}); };
    const int sof = JpegSegmentAt(good, frameMarker);
    if (sof < 0)
        return out;
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 7}, {13, 0}, {65535, 65535}, {65535, 1},
                                         {1, 65535}, {8192, 8192}, {9000, 9000}};
    for (const auto& [w, h] : sizes)
        add(QStringLiteral("size %1x%2").arg(w).arg(h),
            Be16(Be16(good, sof + 5, quint16(h)), sof + 7, quint16(w)));
    for (const int precision : {0, 1, 12, 16, 255})
        add(QStringLiteral("precision %1").arg(precision), Byte(good, sof + 4, precision));
    for (const int components : {0, 2, 4, 255})
        add(QStringLiteral("components %1").arg(components), Byte(good, sof + 9, components));
    add(QStringLiteral("sampling 0"), Byte(good, sof + 11, 0x00));
    add(QStringLiteral("sampling 15"), Byte(good, sof + 11, 0xFF));
    add(QStringLiteral("table 9"), Byte(good, sof + 12, 9));
    for (const int marker : {0xDB, 0xC4})
        if (const int at = JpegSegmentAt(good, marker); at > 0)
            for (const int length : {0, 2, 0xFFFF})
                add(QStringLiteral("segment %1 length %2").arg(marker, 0, 16).arg(length),
                    Be16(good, at + 2, quint16(length)));
    return out;
}

} // namespace damage
