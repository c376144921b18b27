#include "files/PictureSaver.h"

#include "core/NativePath.h"
#include "files/Descriptor.h"
#include "files/FileWriting.h"
#include "files/KeepAttributes.h"
#include "files/NewFile.h"
#include "files/SavePlace.h"
#include "files/WriteThrough.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString Message(int error)
{
    return error == ENOMEM ? QStringLiteral("not enough memory to write the picture") : Reason(error);
}

QString Told(const ThroughWritten& written)
{
    if (!written.error)
        return {};
    if (written.error == EINVAL)
        return QStringLiteral("it is not a regular file");
    if (written.keptIn.isEmpty())
        return Message(written.error);
    return QStringLiteral("%1; its old picture is kept in %2")
        .arg(Message(written.error), DisplayPath(PathFromNative(written.keptIn)));
}

// A folder that cannot be listed can still take a file.
Descriptor OpenFolder(const QByteArray& path)
{
    Descriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen() && errno == EACCES)
        folder.Reset(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder;
}

bool Refused(int error) { return error == EACCES || error == EPERM; }

struct Replaced {
    int error = 0;
    bool writeThrough = false; // the old file is to be written through instead
};

// Writes the content to a new file in the folder, synced, and renames it over the place.
Replaced ReplaceWithNewFile(int folder, const SaveContent& content, const Place& place)
{
    int error = 0;
    NewFile file = NewFile::Create(folder, place.exists ? 0600 : 0666, error);
    if (!file.IsOpen())
        return {error, place.exists && Refused(error)}; // the folder takes no new file
    if (place.exists)
        if (const int notKept = KeepAttributes(file.Fd(), place.path, place.info))
            return {notKept, true};
    error = content.WriteTo(file.Fd());
    if (!error && ::fsync(file.Fd()) != 0)
        error = errno;
    if (error)
        return {error, false};
    error = file.TakePlace(NameOf(place.path), place.exists);
    // A sticky folder keeps others from replacing a file they do not own.
    return {error, place.exists && Refused(error)};
}

} // namespace

SaveTarget ExamineSaveTarget(const QString& path)
{
    const Place place = Follow(NativePath(path));
    SaveTarget target;
    target.error = RefusalFor(place);
    target.exists = target.error.isEmpty() && place.exists;
    target.holdsOtherFile = target.error.isEmpty() && place.exists && !HoldsBitmap(place.path);
    return target;
}

QString SavePicture(const QImage& pixels, QSize size, const QString& path)
{
    if (pixels.isNull() || size.isEmpty())
        return QStringLiteral("there is no picture to save");
    return SaveFile(BitmapContent(pixels, size), path);
}

QString SaveFile(const SaveContent& content, const QString& path)
{
    const Place place = Follow(NativePath(path));
    if (const QString refusal = RefusalFor(place); !refusal.isEmpty())
        return refusal;
    // A file that may not be written keeps its bytes, though its folder would allow a new one.
    if (place.exists && ::faccessat(AT_FDCWD, place.path.constData(), W_OK, AT_EACCESS) != 0)
        return Reason(errno);
    const Descriptor folder = OpenFolder(FolderOf(place.path));
    if (!folder.IsOpen())
        return Reason(errno);
    RemoveDebris(folder.Get());

    // A file with other names keeps its inode, and so does one whose owner or attributes a new
    // file could not take or whose folder takes no new file: the picture is written through it.
    if (!place.exists || place.info.st_nlink == 1) {
        const Replaced replaced = ReplaceWithNewFile(folder.Get(), content, place);
        if (!replaced.writeThrough)
            return replaced.error ? Message(replaced.error) : QString();
    }
    return Told(WriteThrough(content, place));
}
