#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Where a path leads once its symbolic links are followed, and what is there.
struct Place {
    QByteArray path;
    int error = 0; // why it cannot be looked at; 0 when it can
    bool exists = false;
    struct stat info {};
};

// Follows the path's symbolic links, as the system would, to a name that is not a link.
Place Follow(const QByteArray& path);
QByteArray FolderOf(const QByteArray& path);
QByteArray NameOf(const QByteArray& path);
// Why nothing can be saved there: it cannot be looked at, or it is a folder, a pipe or a device.
QString RefusalFor(const Place& place);
// Whether the file starts as a Windows bitmap does.
bool HoldsBitmap(const QByteArray& path);
