#include "files/SavePlace.h"

#include "files/Descriptor.h"

#include <QtEndian>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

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

} // namespace

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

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
