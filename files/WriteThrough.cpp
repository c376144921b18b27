#include "files/WriteThrough.h"

#include "files/Descriptor.h"
#include "files/FileWriting.h"
#include "files/SavePlace.h"
#include "files/StateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A copy of the old contents, under "<name>~" (or "~2" to "~9" when that is taken).
struct Backup {
    Descriptor folder;
    QByteArray name;
    QByteArray path;
    Descriptor fd;

    void Remove()
    {
        fd.Reset();
        ::unlinkat(folder.Get(), name.constData(), 0);
    }
};

Backup MakeBackup(const QByteArray& path, int& error)
{
    // Short enough that the marks fit within the longest name a folder takes.
    const QByteArray base = NameOf(path).left(240) + '~';
    const QByteArray folders[] = {FolderOf(path), StateFolder()};
    error = 0;
    for (const QByteArray& folder : folders) {
        if (folder.isEmpty())
            continue;
        Backup backup;
        backup.folder = folder == folders[0]
                            ? Descriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
                            : MakeFolder(folder);
        if (!backup.folder.IsOpen()) {
            error = error ? error : errno;
            continue;
        }
        for (int n = 1; n <= 9; ++n) {
            backup.name = n == 1 ? base : base + QByteArray::number(n);
            backup.fd.Reset(::openat(backup.folder.Get(), backup.name.constData(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (backup.fd.IsOpen()) {
                backup.path = folder + '/' + backup.name;
                return backup;
            }
            if (errno != EEXIST)
                break;
        }
        // The reason the file's own folder gave is the one to tell.
        error = error ? error : errno;
    }
    return Backup();
}

int Sync(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// The first `bytes` of one file become the whole of the other, synced.
int Replace(int from, int to, qint64 bytes)
{
    int error = CopyStart(from, to, bytes);
    if (!error && ::ftruncate(to, bytes) != 0)
        error = errno;
    return error ? error : Sync(to);
}

int WriteOver(int fd, const SaveContent& content)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    int error = content.WriteTo(fd);
    if (!error && ::ftruncate(fd, content.Bytes()) != 0)
        error = errno;
    return error ? error : Sync(fd);
}

} // namespace

ThroughWritten WriteThrough(const SaveContent& content, const Place& place)
{
    const Descriptor fd(::open(place.path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0)
        return {errno, {}};
    if (!S_ISREG(info.st_mode))
        return {EINVAL, {}};
    const qint64 bytes = content.Bytes();
    // Room for the new picture first, so that a full disk is found before anything changes.
    if (::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, bytes) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return {errno, {}};

    int error = 0;
    Backup backup = MakeBackup(place.path, error);
    if (!backup.fd.IsOpen())
        return {error, {}};
    error = CopyStart(fd.Get(), backup.fd.Get(), info.st_size);
    if (!error)
        error = Sync(backup.fd.Get());
    if (!error)
        error = Sync(backup.folder.Get());
    if (error) {
        backup.Remove();
        return {error, {}};
    }

    error = WriteOver(fd.Get(), content);
    if (error && Replace(backup.fd.Get(), fd.Get(), info.st_size) != 0)
        return {error, backup.path};
    backup.Remove();
    return {error, {}};
}
