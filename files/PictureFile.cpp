#include "files/PictureFile.h"

#include "core/NativePath.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OpenedFile Failure(const QString& reason)
{
    OpenedFile file;
    file.error = reason;
    return file;
}

} // namespace

OpenedFile OpenForReading(const QString& path)
{
    const QByteArray name = NativePath(path);
    // A name cannot hold a zero byte: the system would read a shorter one.
    if (name.contains('\0'))
        return Failure(Reason(EINVAL));
    OpenedFile file;
    file.fd.Reset(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.fd.IsOpen())
        return Failure(Reason(errno));
    struct stat info {};
    if (::fstat(file.fd.Get(), &info) != 0)
        return Failure(Reason(errno));
    if (S_ISDIR(info.st_mode))
        return Failure(QStringLiteral("it is a folder, not a file"));
    if (!S_ISREG(info.st_mode))
        return Failure(QStringLiteral("it is not a regular file"));
    const int flags = ::fcntl(file.fd.Get(), F_GETFL);
    if (flags == -1 || ::fcntl(file.fd.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return Failure(Reason(errno));
    file.size = qint64(info.st_size);
    return file;
}

OpenedFile FileOfBytes(const QByteArray& bytes)
{
    OpenedFile file;
    file.fd.Reset(::memfd_create("daub-picture", MFD_CLOEXEC));
    if (!file.fd.IsOpen())
        return Failure(Reason(errno));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::pwrite(file.fd.Get(), bytes.constData() + done,
                                         std::size_t(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Failure(Reason(written < 0 ? errno : EIO));
        done += written;
    }
    file.size = bytes.size();
    return file;
}
