#include "files/LeastBytes.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {

constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();
constexpr int FileHeaderBytes = 14;
constexpr quint32 Uncompressed = 0, BitFields = 3;
// Deflate's best: 258 bytes for a length code and a distance code of one bit each.
constexpr qint64 DeflateBestRatio = 1032;
// The signature and the header chunk, which come before any pixel data.
constexpr int PngHeadBytes = 8 + 8 + 13 + 4;

bool IsBitDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// `start` plus `rows` of `rowBytes`, or Unbounded where that passes what a size can hold.
qint64 After(qint64 start, qint64 rowBytes, qint64 rows)
{
    if (rowBytes > 0 && rows > (Unbounded - start) / rowBytes)
        return Unbounded;
    return start + rowBytes * rows;
}

// The decoder reads the headers, the colour masks and palette it needs, then every row whole,
// padded to four bytes; never from before the offset a file header gives.
qint64 LeastBitmapBytes(int fd, bool fileHeader)
{
    const int infoStart = fileHeader ? FileHeaderBytes : 0;
    std::array<uchar, FileHeaderBytes + 40> head{};
    const ssize_t got = ::pread(fd, head.data(), std::size_t(infoStart) + 40, 0);
    const uchar* info = head.data() + infoStart;
    const quint32 infoSize = got >= infoStart + 12 ? qFromLittleEndian<quint32>(info) : 0;
    qint64 width = 0, height = 0, colours = 0;
    int bits = 0, colourBytes = 4, masks = 0;
    if (infoSize == 12) { // the old core header: never compressed, a palette of three bytes a colour
        width = qFromLittleEndian<quint16>(info + 4);
        height = qFromLittleEndian<quint16>(info + 6);
        bits = qFromLittleEndian<quint16>(info + 10);
        colourBytes = 3;
    } else if (got >= infoStart + 40
               && (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64
                   || infoSize == 108 || infoSize == 124)) {
        const quint32 compression = qFromLittleEndian<quint32>(info + 16);
        if (compression != Uncompressed && compression != BitFields)
            return 0;
        width = qFromLittleEndian<qint32>(info + 4);
        height = std::abs(qint64(qFromLittleEndian<qint32>(info + 8))); // negative when top-down
        bits = qFromLittleEndian<quint16>(info + 14);
        colours = qFromLittleEndian<quint32>(info + 32);
        // The masks follow the shortest header; the longer ones hold them.
        masks = compression == BitFields && infoSize == 40 ? 12 : 0;
    }
    if (width <= 0 || height <= 0 || !IsBitDepth(bits))
        return 0;
    const qint64 palette = bits > 8 ? 0 : colours > 0 ? std::min<qint64>(colours, 1 << bits) : 1 << bits;
    qint64 dataStart = infoStart + qint64(infoSize) + masks + palette * colourBytes;
    if (fileHeader)
        dataStart = std::max<qint64>(dataStart, qFromLittleEndian<quint32>(head.data() + 10));
    return After(dataStart, (width * bits + 31) / 32 * 4, height);
}

int PngChannels(int colourType)
{
    switch (colourType) {
    case 0: return 1; // grey
    case 2: return 3; // red, green, blue
    case 3: return 1; // palette index
    case 4: return 2; // grey and alpha
    case 6: return 4; // red, green, blue and alpha
    default: return 0;
    }
}

qint64 LeastPngBytes(int fd)
{
    std::array<uchar, PngHeadBytes> head{};
    if (::pread(fd, head.data(), head.size(), 0) != ssize_t(head.size()))
        return 0;
    const qint64 width = qFromBigEndian<quint32>(head.data() + 16);
    const qint64 height = qFromBigEndian<quint32>(head.data() + 20);
    const int bitsPerPixel = head[24] * PngChannels(head[25]);
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 64)
        return 0;
    const qint64 pixelBytes = After(0, width * bitsPerPixel, height);
    return pixelBytes == Unbounded ? Unbounded : PngHeadBytes + pixelBytes / 8 / DeflateBestRatio;
}

} // namespace

qint64 LeastFileBytes(const QByteArray& format, int fd)
{
    if (format == "bmp" || format == "dib")
        return LeastBitmapBytes(fd, format == "bmp");
    if (format == "png")
        return LeastPngBytes(fd);
    return 0;
}
