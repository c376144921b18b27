#include "files/NewFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".daub-";
constexpr int RandomLetters = 10;
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

QByteArray RandomName()
{
    std::random_device seed;
    std::mt19937 random(seed());
    QByteArray name(Prefix);
    for (int i = 0; i < RandomLetters; ++i)
        name += Letters[random() % (sizeof(Letters) - 1)];
    return name;
}

bool IsSaveName(const char* name)
{
    if (std::strncmp(name, Prefix, sizeof(Prefix) - 1) != 0)
        return false;
    name += sizeof(Prefix) - 1;
    for (int i = 0; i < RandomLetters; ++i, ++name)
        if (*name == '\0' || !std::strchr(Letters, *name))
            return false;
    return *name == '\0';
}

// An unnamed file gets its name through its descriptor's entry in /proc or, for a process
// that may read any file, through the descriptor itself.
bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0; }

// What the system says when the file system, or the system itself, has no unnamed files.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the first bytes are those of a save's file: none yet, or the start of a bitmap, a
// PNG or a JPEG, which Save and Export write.
bool StartsAsSave(int fd)
{
    static constexpr std::string_view Starts[] = {"BM", "\x89PNG\r\n\x1a\n", "\xFF\xD8\xFF"};
    char head[8] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got < 0)
        return false;
    for (const std::string_view start : Starts)
        if (std::string_view(head, std::min(std::size_t(got), start.size())) == start.substr(0, std::size_t(got)))
            return true;
    return false;
}

// A file is a killed save's only when all of this holds, each looked at without following a
// link. Its name is exactly what a save makes. It is a regular file of one link, ours (or we
// are root, whose saves give the file the owner of the one it replaces), empty or a bitmap's
// start. And no one holds its lock: a save locks its file before the file has a name and holds
// the lock until the file is renamed or removed, and the system drops a lock with the process,
// so an unlocked file has no writer left. The lock is taken on the file as opened, and the name
// is removed only while it still leads to that file.
void RemoveIfDebris(int folder, const char* name)
{
    struct stat seen {};
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
        || seen.st_nlink != 1 || (seen.st_uid != ::geteuid() && ::geteuid() != 0))
        return;
    const Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0 || !SameFile(seen, opened)
        || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || !StartsAsSave(fd.Get()))
        return;
    struct stat now {};
    if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened))
        ::unlinkat(folder, name, 0);
}

} // namespace

NewFile::NewFile(int folder, Descriptor fd, QByteArray name)
    : folder_(folder), fd_(std::move(fd)), name_(std::move(name))
{
}

NewFile::~NewFile()
{
    if (fd_.IsOpen() && !name_.isEmpty())
        ::unlinkat(folder_, name_.constData(), 0);
}

NewFile NewFile::Create(int folder, mode_t mode, int& error)
{
    error = 0;
    if (CanNameUnnamedFiles()) {
        Descriptor fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.IsOpen()) {
            ::flock(fd.Get(), LOCK_EX); // no one else can reach it yet, so this never waits
            return NewFile(folder, std::move(fd), {});
        }
        if (!NoUnnamedFiles(errno)) {
            error = errno;
            return NewFile(folder, Descriptor(), {});
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = RandomName();
        Descriptor fd(::openat(folder, name.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.IsOpen() && errno == EEXIST)
            continue;
        if (!fd.IsOpen()) {
            error = errno;
            break;
        }
        // Held already: another save found the file in the moment before, and removes it. A
        // file system without locks lets no save remove anything, so the file goes on unlocked.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        return NewFile(folder, std::move(fd), std::move(name));
    }
    if (!error)
        error = EEXIST;
    return NewFile(folder, Descriptor(), {});
}

int NewFile::LinkAs(const QByteArray& name) const
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.Get());
    if (::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    return ::linkat(fd_.Get(), "", folder_, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int NewFile::TakePlace(const QByteArray& name, bool replacing)
{
    if (name_.isEmpty()) {
        // A new picture takes its name at once; one that replaces a file is named beside it first.
        if (!replacing) {
            const int error = LinkAs(name);
            if (error != EEXIST) {
                fd_.Reset();
                return error;
            }
        }
        for (int attempt = 0; attempt < 100 && name_.isEmpty(); ++attempt) {
            QByteArray temporary = RandomName();
            const int error = LinkAs(temporary);
            if (error == 0)
                name_ = std::move(temporary);
            else if (error != EEXIST) {
                fd_.Reset();
                return error;
            }
        }
        if (name_.isEmpty()) {
            fd_.Reset();
            return EEXIST;
        }
    }
    const int error = ::renameat(folder_, name_.constData(), folder_, name.constData()) == 0 ? 0 : errno;
    if (error)
        ::unlinkat(folder_, name_.constData(), 0);
    name_.clear();
    fd_.Reset();
    return error;
}

void RemoveDebris(int folder)
{
    // The listing moves a descriptor of its own along the folder.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries))
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && IsSaveName(entry->d_name))
            RemoveIfDebris(folder, entry->d_name);
    ::closedir(entries);
}
