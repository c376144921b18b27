#include "files/PictureSaver.h"

#include "core/NativePath.h"
#include "files/BmpWriter.h"
#include "files/Descriptor.h"

#include <QtEndian>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a path leads once its symbolic links are followed, and what is there.
struct Place {
    QByteArray path;
    int error = 0; // why it cannot be looked at; 0 when it can
    bool exists = false;
    struct stat info {};
};

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray ReadLink(const QByteArray& path, int& error)
{
    for (qsizetype size = 256;; size *= 4) {
        QByteArray target(size, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(size));
        if (length < 0) {
            error = errno;
            return {};
        }
        if (length < size)
            return target.left(length);
    }
}

Place Follow(const QByteArray& path)
{
    // The same bound on links in a row as the system's own.
    constexpr int MaxLinks = 40;
    Place place{path};
    if (path.isEmpty() || path.contains('\0')) {
        place.error = path.isEmpty() ? ENOENT : EINVAL;
        return place;
    }
    for (int links = 0;; ++links) {
        if (::lstat(place.path.constData(), &place.info) != 0) {
            if (errno != ENOENT)
                place.error = errno;
            return place;
        }
        if (!S_ISLNK(place.info.st_mode)) {
            place.exists = true;
            return place;
        }
        if (links == MaxLinks) {
            place.error = ELOOP;
            return place;
        }
        QByteArray target = ReadLink(place.path, place.error);
        if (place.error)
            return place;
        place.path = target.startsWith('/') ? target : FolderOf(place.path) + '/' + target;
    }
}

QString RefusalFor(const Place& place)
{
    if (place.error)
        return Reason(place.error);
    if (place.exists && S_ISDIR(place.info.st_mode))
        return QStringLiteral("it is a folder");
    if (place.exists && !S_ISREG(place.info.st_mode))
        return QStringLiteral("it is not a regular file");
    return {};
}

// A Windows bitmap starts with "BM" and the size of one of its info headers.
bool HoldsBitmap(const QByteArray& path)
{
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    std::array<uchar, 18> head{};
    if (!fd.IsOpen() || ::pread(fd.Get(), head.data(), head.size(), 0) != ssize_t(head.size()))
        return false;
    const quint32 infoSize = qFromLittleEndian<quint32>(head.data() + 14);
    return head[0] == 'B' && head[1] == 'M'
           && (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56
               || infoSize == 64 || infoSize == 108 || infoSize == 124);
}

// Writes it all, going on after a short write until done or the system gives a reason.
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

// A new file in the folder under a name of its own, created, never opened if it exists.
Descriptor CreateBeside(const QByteArray& folder, QByteArray& name, int& error)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.daub-";
        for (int i = 0; i < 10; ++i)
            name += Letters[random() % (sizeof(Letters) - 1)];
        Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.IsOpen() || errno != EEXIST) {
            error = fd.IsOpen() ? 0 : errno;
            return fd;
        }
    }
    error = EEXIST;
    return Descriptor();
}

// Writes, syncs and closes the new file; the system's error number on failure, else 0.
int WriteFile(Descriptor fd, const QImage& pixels, QSize size, const Place& place)
{
    int error = 0;
    // The permissions of the file it replaces, which the umask must not trim.
    if (place.exists && ::fchmod(fd.Get(), place.info.st_mode & 07777) != 0)
        return errno;
    const ByteSink sink = [&](const uchar* data, qsizetype count) {
        return WriteAll(fd.Get(), data, count, error);
    };
    switch (WriteBmp24(pixels, size, sink)) {
    case BmpWritten::Whole:
        break;
    case BmpWritten::NoMemory:
        return ENOMEM;
    case BmpWritten::Empty:
        return EINVAL;
    case BmpWritten::SinkRefused:
        return error;
    }
    if (::fsync(fd.Get()) != 0)
        return errno;
    if (::close(fd.Release()) != 0)
        return errno;
    return 0;
}

} // namespace

SaveTarget ExamineSaveTarget(const QString& path)
{
    const Place place = Follow(NativePath(path));
    SaveTarget target;
    target.error = RefusalFor(place);
    target.holdsOtherFile = target.error.isEmpty() && place.exists && !HoldsBitmap(place.path);
    return target;
}

QString SavePicture(const QImage& pixels, QSize size, const QString& path)
{
    if (pixels.isNull() || size.isEmpty())
        return QStringLiteral("there is no picture to save");
    const Place place = Follow(NativePath(path));
    if (const QString refusal = RefusalFor(place); !refusal.isEmpty())
        return refusal;
    // A file that may not be written keeps its bytes, though its folder would allow a new one.
    if (place.exists && ::faccessat(AT_FDCWD, place.path.constData(), W_OK, AT_EACCESS) != 0)
        return Reason(errno);

    QByteArray temporary;
    int error = 0;
    Descriptor fd = CreateBeside(FolderOf(place.path), temporary, error);
    if (!fd.IsOpen())
        return Reason(error);
    error = WriteFile(std::move(fd), pixels, size, place);
    if (!error && ::rename(temporary.constData(), place.path.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return error == ENOMEM ? QStringLiteral("not enough memory to write the picture")
                               : Reason(error);
    }
    return {};
}
