/*
 * Ties each window's kept copy to a lock file: holding its flock is what entitles a Slot to write,
 * rename or delete the slot's files. Create makes a lock under a new id, Take claims a slot whose
 * process has ended, and both return a Slot that already holds the lock. Without it, Write fails
 * and the methods that remove or rename do nothing. Release runs from the destructor and before a
 * move assignment, and deletes the lock file only when neither a copy nor one set aside is left.
 */
#include "files/keep/Slots.h"

#include "files/NewFile.h"
#include "files/StateFolder.h"
#include "files/keep/SlotNames.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SlotNames;

namespace {

// Unique to this window: its process, the moment it asked, and a random part.
QByteArray NewId()
{
    std::random_device seed;
    const quint64 random = quint64(seed()) << 32 ^ seed();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Base 36 gives digits and lowercase letters, which IsId accepts. The time takes 8 characters
    // and the random part at most 13, so the id stays well below the limit of 64.
    return QByteArray::number(::getpid()) + '-'
           + QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), 36)
           + '-' + QByteArray::number(random, 36);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Exists(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes the slot's lock file, locked before it has its name: unnamed where the system has such
// files, else under a name of its own first. EEXIST when the slot has one already.
Descriptor MakeLock(int folder, const QByteArray& id, int& error)
{
    const QByteArray name = NameOf(id, Part::Lock);
    Descriptor fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.IsOpen()) {
        ::flock(fd.Get(), LOCK_EX); // no one else can reach it yet
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.Get());
        // The first call links through /proc; the second needs no /proc but may need a privilege.
        // If neither works and the name is not reported as taken, the named way below is tried.
        if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(fd.Get(), "", folder, name.constData(), AT_EMPTY_PATH) == 0)
            return fd;
        if (errno == EEXIST) {
            error = EEXIST;
            return {};
        }
    }
    const QByteArray made = NameOf(id, Part::NewLock);
    fd.Reset(::openat(folder, made.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) {
        error = errno;
        return {};
    }
    ::flock(fd.Get(), LOCK_EX);
    // A link fails with EEXIST when the slot already has a lock file, where a rename would replace
    // it under its holder. The flock belongs to the open file, not to a name, so it outlasts the
    // removal of the temporary one.
    const bool linked = ::linkat(folder, made.constData(), folder, name.constData(), 0) == 0;
    // Kept before the unlink, which may change errno.
    error = linked ? 0 : errno;
    ::unlinkat(folder, made.constData(), 0);
    return linked ? std::move(fd) : Descriptor();
}

} // namespace

KeptFolder KeptFolder::Open()
{
    KeptFolder folder;
    folder.path = StateFolder();
    if (!folder.path.isEmpty())
        folder.fd.Reset(::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder;
}

Slot::Slot(Descriptor folder, QByteArray folderPath, QByteArray id, Descriptor lock)
    : folder_(std::move(folder)), folderPath_(std::move(folderPath)), id_(std::move(id)), lock_(std::move(lock))
{
}

Slot& Slot::operator=(Slot&& other) noexcept
{
    if (this != &other) {
        // The slot held until now is let go while its folder and id are still known, as its lock
        // file may have to be deleted.
        Release();
        folder_ = std::move(other.folder_);
        folderPath_ = std::move(other.folderPath_);
        id_ = std::move(other.id_);
        lock_ = std::move(other.lock_);
    }
    return *this;
}

Slot Slot::Create(int& error)
{
    const QByteArray path = StateFolder();
    if (path.isEmpty()) {
        error = ENOENT;
        return {};
    }
    Descriptor folder = MakeFolder(path);
    if (!folder.IsOpen()) {
        error = errno;
        return {};
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray id = NewId();
        error = 0;
        Descriptor lock = MakeLock(folder.Get(), id, error);
        if (lock.IsOpen())
            return Slot(std::move(folder), path, id, std::move(lock));
        // Only a taken id is worth another try with a new one; other failures would come again.
        if (error != EEXIST)
            break;
    }
    return {};
}

Slot Slot::Take(const KeptFolder& folder, const QByteArray& id)
{
    if (!folder.IsOpen() || !IsId(id))
        return {};
    const int dir = folder.fd.Get();
    const QByteArray name = NameOf(id, Part::Lock);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // O_NONBLOCK keeps the open from waiting should the name lead to a pipe.
        Descriptor lock(::openat(dir, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!lock.IsOpen()) {
            if (errno != ENOENT)
                return {};
            // A slot whose lock file went gets one, made as a window makes its own.
            int error = 0;
            lock = MakeLock(dir, id, error);
            // Another process made the lock file in between, so the next round opens that one and
            // tries to lock it.
            if (!lock.IsOpen() && error == EEXIST)
                continue;
            if (!lock.IsOpen())
                return {};
        } else if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
            return {}; // its window runs
        }
        // The lock counts only while the name still leads to the file locked.
        struct stat opened {}, named {};
        // Between the open and the flock, the former holder may have deleted the file, and someone
        // else may have made a new one under the name. A lock on the deleted file would keep no
        // one out, so the next round starts from the name again.
        if (::fstat(lock.Get(), &opened) != 0
            || ::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named))
            continue;
        // The slot gets a folder descriptor of its own, so it can outlive the KeptFolder it was
        // taken from.
        Descriptor own(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
        if (!own.IsOpen())
            return {};
        return Slot(std::move(own), folder.path, id, std::move(lock));
    }
    return {};
}

QByteArray Slot::CopyPath() const { return folderPath_ + '/' + NameOf(id_, Part::Copy); }

int Slot::Write(const QImage& pixels, const KeptInfo& info, const std::atomic<bool>* abandon)
{
    if (!IsHeld())
        return EBADF;
    int error = 0;
    NewFile file = NewFile::Create(folder_.Get(), 0600, error);
    if (!file.IsOpen())
        return error;
    if ((error = WriteKept(file.Fd(), pixels, info, abandon)))
        return error;
    if (::fsync(file.Fd()) != 0)
        return errno;
    // The last point at which stopping leaves the earlier copy in place, asked again because the
    // sync can take long.
    if (abandon && abandon->load())
        return ECANCELED;
    if ((error = file.TakePlace(NameOf(id_, Part::Copy), true)))
        return error;
    // An error from here is returned although the new copy already has its name.
    return ::fsync(folder_.Get()) == 0 ? 0 : errno;
}

ReadKept Slot::Read() const
{
    const Descriptor fd(::openat(folder_.Get(), NameOf(id_, Part::Copy).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen())
        return {{}, Reason(errno)};
    return ReadKeptInfo(fd.Get());
}

bool Slot::HasCopy() const { return IsHeld() && Exists(folder_.Get(), NameOf(id_, Part::Copy)); }

void Slot::RemoveCopy()
{
    if (IsHeld())
        ::unlinkat(folder_.Get(), NameOf(id_, Part::Copy).constData(), 0);
}

void Slot::SetAside()
{
    if (IsHeld())
        ::renameat(folder_.Get(), NameOf(id_, Part::Copy).constData(), folder_.Get(),
                   NameOf(id_, Part::Aside).constData());
}

void Slot::Remove()
{
    if (!IsHeld())
        return;
    // The lock file last, while it is still held.
    for (const Part part : {Part::Copy, Part::Aside, Part::NewLock, Part::Lock})
        ::unlinkat(folder_.Get(), NameOf(id_, part).constData(), 0);
    lock_.Reset();
}

void Slot::Release()
{
    if (!IsHeld())
        return;
    // The lock file's name goes before the lock does; the other way round, another process could
    // take the slot in between and lose its lock file.
    if (!HasCopy() && !Exists(folder_.Get(), NameOf(id_, Part::Aside)))
        ::unlinkat(folder_.Get(), NameOf(id_, Part::Lock).constData(), 0);
    lock_.Reset();
}
