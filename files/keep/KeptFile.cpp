#include "files/keep/KeptFile.h"

#include "files/FileWriting.h"
#include "files/PictureLoader.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int HeaderBytes = 14 + 40;
constexpr char Magic[8] = {'d', 'a', 'u', 'b', 'k', 'e', 'p', 't'};
constexpr quint32 Version = 1;
// The magic, the version, the name's length, the time, the width and the height.
constexpr int FooterBytes = 8 + 4 + 4 + 8 + 4 + 4;
// Longer than any path the system takes.
constexpr qsizetype MaxNameBytes = 64 * 1024;
// Large writes are cheap to make; the writer looks whether it is to stop after each.
constexpr qsizetype BatchBytes = qsizetype(4) << 20;

template <typename T>
void Put(uchar* at, T value)
{
    qToLittleEndian(value, at);
}

// The headers, and the gap up to the pixels.
std::array<uchar, KeptPixelsAt> Header(QSize size, const QImage& pixels)
{
    const quint32 pixelBytes = quint32(size.width()) * quint32(size.height()) * 4;
    std::array<uchar, KeptPixelsAt> h{};
    h[0] = 'B';
    h[1] = 'M';
    Put(&h[2], quint32(KeptPixelsAt + pixelBytes));
    Put(&h[10], quint32(KeptPixelsAt));
    Put(&h[14], quint32(40));
    Put(&h[18], qint32(size.width()));
    Put(&h[22], qint32(-size.height())); // rows from the top
    Put(&h[26], quint16(1));
    Put(&h[28], quint16(32)); // compression 0: none, the fourth byte of each pixel unused
    Put(&h[34], pixelBytes);
    Put(&h[38], quint32(pixels.dotsPerMeterX()));
    Put(&h[42], quint32(pixels.dotsPerMeterY()));
    return h;
}

// Writes every piece, going on after a short write; 0, or the system's reason.
int WritePieces(int fd, std::vector<iovec>& pieces)
{
    iovec* v = pieces.data();
    iovec* const end = v + pieces.size();
    while (v != end) {
        const ssize_t written = ::writev(fd, v, int(std::min<std::ptrdiff_t>(end - v, IOV_MAX)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        std::size_t left = std::size_t(written);
        for (; v != end && left >= v->iov_len; ++v)
            left -= v->iov_len;
        if (v != end) {
            v->iov_base = static_cast<char*>(v->iov_base) + left;
            v->iov_len -= left;
        }
    }
    pieces.clear();
    return 0;
}

// Writes the rows from where they lie, straight to the disk: for rows that follow each other
// unpadded from the start of a page, on a file system that can. Returns the bytes written, or
// -1 with the system's reason; 0 when it cannot be done so.
qint64 WriteDirect(int fd, const QImage& pixels, QSize size, const std::atomic<bool>* abandon, int& error)
{
    const qint64 bytes = qint64(size.width()) * size.height() * 4 / KeptPixelsAt * KeptPixelsAt;
    const uchar* const data = pixels.constBits();
    const int flags = ::fcntl(fd, F_GETFL);
    if (pixels.bytesPerLine() != qsizetype(size.width()) * 4 || bytes == 0
        || reinterpret_cast<std::uintptr_t>(data) % KeptPixelsAt != 0 || flags < 0
        || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        return 0;
    qint64 done = 0;
    while (done < bytes && !(abandon && abandon->load())) {
        const ssize_t written = ::write(fd, data + done, std::size_t(std::min(bytes - done, BatchBytes)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A file system that takes no such writes says so at the first.
            if (done == 0 && written < 0 && errno == EINVAL)
                break;
            error = written < 0 ? errno : EIO;
            done = -1;
            break;
        }
        done += written;
    }
    if (abandon && abandon->load() && done >= 0) {
        error = ECANCELED;
        done = -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    return done;
}

// Writes the rows after their first `skip` bytes, in few calls: rows that follow each other in
// memory go as one piece.
int WriteRows(int fd, const QImage& pixels, QSize size, qint64 skip, const std::atomic<bool>* abandon)
{
    const std::size_t rowBytes = std::size_t(size.width()) * 4;
    std::vector<iovec> pieces;
    std::size_t batch = 0;
    for (int y = int(skip / qint64(rowBytes)); y < size.height(); ++y) {
        // writev takes the rows it only reads through pointers that are not const.
        auto* row = const_cast<uchar*>(pixels.constScanLine(y));
        std::size_t length = rowBytes;
        if (pieces.empty() && skip % qint64(rowBytes)) {
            row += skip % qint64(rowBytes);
            length -= std::size_t(skip % qint64(rowBytes));
        }
        if (!pieces.empty() && static_cast<uchar*>(pieces.back().iov_base) + pieces.back().iov_len == row)
            pieces.back().iov_len += length;
        else
            pieces.push_back({row, length});
        batch += length;
        if (batch < std::size_t(BatchBytes) && y + 1 < size.height())
            continue;
        if (const int error = WritePieces(fd, pieces))
            return error;
        batch = 0;
        if (abandon && abandon->load())
            return ECANCELED;
    }
    return 0;
}

bool ReadAt(int fd, void* to, std::size_t bytes, off_t at)
{
    auto* into = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, into, bytes, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        at += got;
        bytes -= std::size_t(got);
    }
    return true;
}

const QString Damaged = QStringLiteral("the copy is damaged or incomplete");

} // namespace

qint64 KeptFileBytes(QSize size, qsizetype nameBytes)
{
    return KeptPixelsAt + qint64(size.width()) * size.height() * 4 + nameBytes + FooterBytes;
}

int WriteKept(int fd, const QImage& pixels, const KeptInfo& info, const std::atomic<bool>* abandon)
{
    const QSize size = info.size;
    if (pixels.format() != QImage::Format_RGB32 || size.isEmpty() || size.width() > pixels.width()
        || size.height() > pixels.height() || info.name.size() > MaxNameBytes)
        return EINVAL;
    int error = 0;
    const auto header = Header(size, pixels);
    if (!WriteAll(fd, header.data(), KeptPixelsAt, error))
        return error;
    const qint64 direct = WriteDirect(fd, pixels, size, abandon, error);
    if (direct < 0)
        return error;
    if ((error = WriteRows(fd, pixels, size, direct, abandon)))
        return error;
    std::array<uchar, FooterBytes> footer{};
    std::memcpy(footer.data(), Magic, sizeof Magic);
    Put(&footer[8], Version);
    Put(&footer[12], quint32(info.name.size()));
    Put(&footer[16], qint64(info.keptAt));
    Put(&footer[24], quint32(size.width()));
    Put(&footer[28], quint32(size.height()));
    if (!WriteAll(fd, reinterpret_cast<const uchar*>(info.name.constData()), info.name.size(), error)
        || !WriteAll(fd, footer.data(), FooterBytes, error))
        return error;
    return 0;
}

ReadKept ReadKeptInfo(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))
        return {{}, QStringLiteral("it is not a regular file")};
    const qint64 bytes = file.st_size;
    std::array<uchar, FooterBytes> footer{};
    std::array<uchar, HeaderBytes> header{};
    if (bytes < KeptPixelsAt + FooterBytes || !ReadAt(fd, footer.data(), FooterBytes, off_t(bytes - FooterBytes))
        || !ReadAt(fd, header.data(), HeaderBytes, 0) || std::memcmp(footer.data(), Magic, sizeof Magic) != 0
        || qFromLittleEndian<quint32>(&footer[8]) != Version)
        return {{}, Damaged};

    const quint32 nameBytes = qFromLittleEndian<quint32>(&footer[12]);
    const quint32 width = qFromLittleEndian<quint32>(&footer[24]);
    const quint32 height = qFromLittleEndian<quint32>(&footer[28]);
    if (nameBytes > MaxNameBytes || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return {{}, Damaged};
    const QSize size{int(width), int(height)};
    if (qint64(width) * height * 4 > MaxPictureBytes)
        return {{}, QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(width).arg(height)};
    // The bitmap's own header must tell the same picture, whole, right before the info.
    const bool headerAgrees
        = header[0] == 'B' && header[1] == 'M'
          && qFromLittleEndian<quint32>(&header[2]) == quint32(KeptPixelsAt + qint64(width) * height * 4)
          && qFromLittleEndian<quint32>(&header[10]) == quint32(KeptPixelsAt)
          && qFromLittleEndian<quint32>(&header[14]) == 40
          && qFromLittleEndian<qint32>(&header[18]) == qint32(width)
          && qFromLittleEndian<qint32>(&header[22]) == -qint32(height)
          && qFromLittleEndian<quint16>(&header[26]) == 1 && qFromLittleEndian<quint16>(&header[28]) == 32
          && qFromLittleEndian<quint32>(&header[30]) == 0;
    if (!headerAgrees || bytes != KeptFileBytes(size, nameBytes))
        return {{}, Damaged};

    ReadKept read;
    read.info.size = size;
    read.info.keptAt = qFromLittleEndian<qint64>(&footer[16]);
    read.info.name.resize(nameBytes);
    if (!ReadAt(fd, read.info.name.data(), nameBytes, off_t(bytes - FooterBytes - nameBytes)))
        return {{}, Damaged};
    return read;
}
