#include "files/FileWriting.h"

#include "files/BmpWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const uchar* data, qsizetype size, int& error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int WriteBitmapTo(int fd, const QImage& pixels, QSize size)
{
    int error = 0;
    const SinkOf sink([&](const uchar* data, qsizetype count) {
        return WriteAll(fd, data, count, error);
    });
    switch (WriteBmp24(pixels, size, sink)) {
    case BmpWritten::Whole:
        return 0;
    case BmpWritten::NoMemory:
        return ENOMEM;
    case BmpWritten::Empty:
        return EINVAL;
    case BmpWritten::SinkRefused:
        break;
    }
    return error ? error : EIO;
}

qint64 BitmapContent::Bytes() const { return Bmp24FileBytes(size_.boundedTo(pixels_.size())); }

int BitmapContent::WriteTo(int fd) const { return WriteBitmapTo(fd, pixels_, size_); }

int BytesContent::WriteTo(int fd) const
{
    int error = 0;
    return WriteAll(fd, reinterpret_cast<const uchar*>(bytes_.constData()), bytes_.size(), error) ? 0 : error;
}

int CopyStart(int from, int to, qint64 size)
{
    loff_t in = 0, out = 0;
    // The system copies within the kernel, or shares the blocks, where it can.
    while (in < size) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, std::size_t(size - in), 0);
        if (copied > 0)
            continue;
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return errno;
    }
    std::array<uchar, 64 * 1024> buffer;
    while (in < size) {
        const ssize_t got = ::pread(from, buffer.data(), std::size_t(std::min<qint64>(size - in, buffer.size())), in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer.data() + done, std::size_t(got - done), out);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            done += put;
            out += put;
        }
        in += got;
    }
    return 0;
}
