#include "files/KeepAttributes.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The names a list of extended attributes holds, each ended by a zero byte; empty with none
// or where the file system has none, null on an error.
template <typename Lister>
QList<QByteArray> AttributeNames(Lister list, int& error)
{
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size <= 0) {
            error = size == 0 || errno == ENOTSUP ? 0 : errno;
            return {};
        }
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got = list(names.data(), std::size_t(size));
        if (got < 0 && errno == ERANGE)
            continue; // it grew meanwhile
        if (got < 0) {
            error = errno;
            return {};
        }
        names.truncate(got);
        QList<QByteArray> out = names.split('\0');
        out.removeAll(QByteArray());
        return out;
    }
}

template <typename Getter>
bool AttributeValue(Getter get, QByteArray& value)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = get(value.data(), std::size_t(size));
        if (got >= 0) {
            value.truncate(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// What the new file may have that the old one lacks is what its folder handed on, such as a
// default access list, and goes; but a security label is the system's to give, not ours to drop.
bool MayDrop(const QByteArray& name) { return !name.startsWith("security."); }

int KeepExtendedAttributes(int fd, const char* oldPath)
{
    int error = 0;
    const QList<QByteArray> oldNames = AttributeNames(
        [oldPath](char* to, std::size_t size) { return ::llistxattr(oldPath, to, size); }, error);
    if (error)
        return error;
    for (const QByteArray& name : oldNames) {
        QByteArray value, present;
        if (!AttributeValue([&](char* to, std::size_t size) {
                return ::lgetxattr(oldPath, name.constData(), to, size);
            }, value))
            return errno;
        // Only what differs is set: a label the system gave it already needs no privilege.
        if (AttributeValue([&](char* to, std::size_t size) {
                return ::fgetxattr(fd, name.constData(), to, size);
            }, present) && present == value)
            continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), std::size_t(value.size()), 0) != 0)
            return errno;
    }
    const QList<QByteArray> newNames = AttributeNames(
        [fd](char* to, std::size_t size) { return ::flistxattr(fd, to, size); }, error);
    if (error)
        return error;
    for (const QByteArray& name : newNames)
        if (!oldNames.contains(name) && MayDrop(name) && ::fremovexattr(fd, name.constData()) != 0)
            return errno;
    return 0;
}

} // namespace

int KeepAttributes(int fd, const QByteArray& oldPath, const struct stat& old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return errno;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
        && ::fchown(fd, made.st_uid != old.st_uid ? old.st_uid : uid_t(-1),
                    made.st_gid != old.st_gid ? old.st_gid : gid_t(-1)) != 0)
        return errno;
    // After the owner, whose change clears the set-user and set-group bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return KeepExtendedAttributes(fd, oldPath.constData());
}
