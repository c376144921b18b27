#include "files/BmpWriter.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

namespace {

constexpr int HeaderBytes = 14 + 40;
// Large writes are cheap to make and to commit; this many bytes of rows go in each.
constexpr qsizetype BandBytes = qsizetype(1) << 20;
// The bands packed ahead of the one being written, and that one.
constexpr int Slots = 3;

void Put(uchar* at, quint16 value) { qToLittleEndian(value, at); }
void Put(uchar* at, quint32 value) { qToLittleEndian(value, at); }

// The file header and the info header, as Qt's own bitmap writer fills them.
std::array<uchar, HeaderBytes> Header(int width, int height, const QImage& picture,
                                     quint32 rowBytes)
{
    const quint32 pixelBytes = rowBytes * quint32(height);
    std::array<uchar, HeaderBytes> h{};
    h[0] = 'B';
    h[1] = 'M';
    Put(&h[2], quint32(HeaderBytes + pixelBytes));
    Put(&h[10], quint32(HeaderBytes));
    Put(&h[14], quint32(40));
    Put(&h[18], quint32(width));
    Put(&h[22], quint32(height));
    Put(&h[26], quint16(1));  // planes
    Put(&h[28], quint16(24)); // bits per pixel; compression 0 is none
    Put(&h[34], pixelBytes);
    Put(&h[38], quint32(picture.dotsPerMeterX()));
    Put(&h[42], quint32(picture.dotsPerMeterY()));
    return h;
}

// One row of 32-bit pixels as blue, green, red triplets, four pixels to three words.
void PackRow(const QRgb* from, int width, uchar* to)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, to += 12) {
        const quint32 p0 = from[x], p1 = from[x + 1], p2 = from[x + 2], p3 = from[x + 3];
        Put(to, quint32((p0 & 0xFFFFFF) | p1 << 24));
        Put(to + 4, quint32((p1 >> 8 & 0xFFFF) | p2 << 16));
        Put(to + 8, quint32((p2 >> 16 & 0xFF) | p3 << 8));
    }
    for (; x < width; ++x, to += 3) {
        to[0] = uchar(qBlue(from[x]));
        to[1] = uchar(qGreen(from[x]));
        to[2] = uchar(qRed(from[x]));
    }
}

} // namespace

BmpWritten WriteBmp24(const QImage& picture, QSize size, const ByteSink& sink)
{
    const bool packable = picture.format() == QImage::Format_RGB32
                          || picture.format() == QImage::Format_ARGB32;
    const QImage pixels = packable ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull() && !picture.isNull())
        return BmpWritten::NoMemory;
    const int width = std::min(size.width(), pixels.width());
    const int height = std::min(size.height(), pixels.height());
    if (width <= 0 || height <= 0)
        return BmpWritten::Empty;
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    const auto header = Header(width, height, pixels, quint32(rowBytes));
    if (!sink.Take(header.data(), HeaderBytes))
        return BmpWritten::SinkRefused;

    const int bandRows = int(std::clamp<qsizetype>(BandBytes / rowBytes, 1, height));
    const int bands = (height + bandRows - 1) / bandRows;
    const std::size_t bandBytes = std::size_t(rowBytes) * std::size_t(bandRows);
    const int inRing = std::min(bands, Slots);
    // Zeroed once, so that the padding at each row's end stays zero.
    const std::unique_ptr<uchar[]> ring(new (std::nothrow) uchar[bandBytes * std::size_t(inRing)]());
    if (!ring)
        return BmpWritten::NoMemory;
    // Band k holds the rows from the bottom up, in slot k modulo their count.
    const auto pack = [&](int k) {
        uchar* to = ring.get() + bandBytes * std::size_t(k % inRing);
        const int top = std::max(height - 1 - (k + 1) * bandRows, -1);
        for (int y = height - 1 - k * bandRows; y > top; --y, to += rowBytes)
            PackRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), width, to);
    };
    const auto rowsOf = [&](int k) { return std::min(bandRows, height - k * bandRows); };
    if (bands == 1) {
        pack(0);
        return sink.Take(ring.get(), rowsOf(0) * rowBytes) ? BmpWritten::Whole : BmpWritten::SinkRefused;
    }

    // A thread of its own packs the bands a few ahead of the sink, so that the packing and
    // the system's copying into the file go on at the same time.
    std::atomic<int> packed{0}, taken{0};
    std::jthread packer([&] {
        for (int k = 0; k < bands; ++k) {
            for (int t = taken.load(); k - t >= inRing; t = taken.load())
                taken.wait(t);
            if (taken.load() > bands)
                return; // the sink refused
            pack(k);
            packed.store(k + 1);
            packed.notify_one();
        }
    });
    for (int k = 0; k < bands; ++k) {
        for (int p = packed.load(); p <= k; p = packed.load())
            packed.wait(p);
        const bool took = sink.Take(ring.get() + bandBytes * std::size_t(k % inRing), rowsOf(k) * rowBytes);
        taken.store(took ? k + 1 : bands + inRing + 1);
        taken.notify_one();
        if (!took)
            return BmpWritten::SinkRefused;
    }
    return BmpWritten::Whole;
}

qint64 Bmp24FileBytes(QSize size)
{
    return HeaderBytes + (qint64(size.width()) * 3 + 3) / 4 * 4 * size.height();
}

bool WriteBmp24(const QImage& picture, QIODevice& device)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    // A short write is not yet a failure: trying the rest either finishes or fails.
    const SinkOf toDevice([&device](const uchar* data, qsizetype size) {
        while (size > 0) {
            const qint64 written = device.write(reinterpret_cast<const char*>(data), size);
            if (written <= 0)
                return false;
            data += written;
            size -= written;
        }
        return true;
    });
    return WriteBmp24(image, image.size(), toDevice) == BmpWritten::Whole;
}
