#include "files/BmpReading.h"

#include "files/FileBytes.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int FileHeaderBytes = 14;
constexpr int Rle8 = 1, Rle4 = 2;

quint32 U32(const uchar* at) { return qFromLittleEndian<quint32>(at); }

// Which bytes of the decoder's 8-bit image the data has set, over its top-left part.
class Coverage {
public:
    Coverage(const BmpRle& rle, QSize part)
        : rle_(rle), bytesPerLine_((qint64(rle.width) + 3) & ~qint64(3)), part_(part),
          set_(new (std::nothrow) bool[std::size_t(part.width()) * std::size_t(part.height())]())
    {
    }
    bool Made() const { return set_ != nullptr; }
    qint64 BytesPerLine() const { return bytesPerLine_; }

    // `count` bytes from `offset` into the image, which may run on into the next row.
    void Set(qint64 offset, qint64 count)
    {
        while (count > 0) {
            const qint64 row = offset / bytesPerLine_, column = offset % bytesPerLine_;
            const qint64 run = std::min(count, bytesPerLine_ - column);
            // The decoder fills a top-down picture bottom-up and flips it afterwards.
            const qint64 y = rle_.topDown ? rle_.height - 1 - row : row;
            if (y >= 0 && y < part_.height()) {
                const qint64 last = std::min<qint64>(column + run, part_.width());
                for (qint64 x = column; x < last; ++x)
                    set_[std::size_t(y * part_.width() + x)] = true;
            }
            offset += run;
            count -= run;
        }
    }
    bool IsSet(int x, int y) const { return set_[std::size_t(y) * std::size_t(part_.width()) + std::size_t(x)]; }

private:
    const BmpRle& rle_;
    qint64 bytesPerLine_;
    QSize part_;
    std::unique_ptr<bool[]> set_;
};

} // namespace

BmpRle ReadBmpRle(int fd, qint64 fileSize, bool fileHeader)
{
    std::array<uchar, FileHeaderBytes + 40> head{};
    const qint64 infoStart = fileHeader ? FileHeaderBytes : 0;
    const std::size_t wanted = std::size_t(infoStart) + 40;
    if (::pread(fd, head.data(), wanted, 0) != ssize_t(wanted))
        return {};
    const uchar* info = head.data() + infoStart;
    const quint32 infoSize = U32(info);
    // Only the full info headers carry a compression; the decoder reads others as the old one.
    if (infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return {};
    const int bits = qFromLittleEndian<quint16>(info + 14);
    const quint32 compression = U32(info + 16);
    if (!((compression == Rle8 && bits == 8) || (compression == Rle4 && bits == 4)))
        return {};
    const qint32 width = qint32(U32(info + 4)), height = qint32(U32(info + 8));
    if (width <= 0 || height == 0 || height == INT_MIN)
        return {};
    const quint32 sizeImage = U32(info + 20), coloursUsed = U32(info + 32);
    const qint64 colours = coloursUsed ? coloursUsed : 1 << bits;
    const qint64 afterColours = infoStart + infoSize + colours * 4;
    qint64 dataStart = 0;
    if (fileHeader)
        dataStart = U32(head.data() + 10);
    else if (sizeImage > 0 && sizeImage < fileSize)
        dataStart = fileSize - sizeImage;
    else
        dataStart = infoSize;
    return {true, bits == 4, width, std::abs(height), height < 0, std::max(dataStart, afterColours)};
}

bool FillRleGaps(int fd, const BmpRle& rle, QImage& picture, QRgb background)
{
    const int w = rle.width, h = rle.height;
    Coverage coverage(rle, picture.size());
    if (!coverage.Made())
        return false;
    const qint64 bytesPerLine = coverage.BytesPerLine();
    FileBytes bytes(fd, rle.dataStart);
    int x = 0, y = 0;
    qint64 at = qint64(h - 1) * bytesPerLine;
    // The decoder bounds each run by the end of the bottom row alone, where it starts.
    const qint64 end = at + w;
    while (y < h) {
        const int count = bytes.Next();
        if (count < 0)
            break;
        if (count > 0) { // a run of one value, or of a pair of values
            const qint64 n = std::min<qint64>(count, end - at);
            bytes.Skip(1);
            coverage.Set(at, n);
            x += int(n);
            at += n;
            continue;
        }
        const int escape = bytes.Next();
        if (escape < 0 || escape == 1) // the end of the picture
            break;
        if (escape == 0) { // the end of a line
            x = 0;
            ++y;
            at = qint64(h - y - 1) * bytesPerLine;
        } else if (escape == 2) { // a jump right and up
            x += std::max(bytes.Next(), 0);
            y += std::max(bytes.Next(), 0);
            x = std::min(x, w - 1);
            y = std::min(y, h - 1);
            at = qint64(h - y - 1) * bytesPerLine + x;
        } else { // values given one by one, padded to a whole word
            const qint64 n = std::min<qint64>(escape, end - at);
            coverage.Set(at, n);
            if (rle.fourBit)
                bytes.Skip((n + 1) / 2 + ((n & 3) == 1 || (n & 3) == 2 ? 1 : 0));
            else
                bytes.Skip(n + (n & 1));
            x += int(n);
            at += n;
        }
    }
    for (int row = 0; row < picture.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int column = 0; column < picture.width(); ++column)
            if (!coverage.IsSet(column, row))
                line[column] = background;
    }
    return true;
}
