#pragma once

#include <QImage>
#include <QString>

// What a save at the path would replace, judged before anything is written.
struct SaveTarget {
    QString error;               // why nothing can be saved there
    bool holdsOtherFile = false; // an existing file whose content is not a Windows bitmap
};

// Follows a symbolic link to where the picture would go: a folder, a pipe or a device there
// cannot be saved over.
SaveTarget ExamineSaveTarget(const QString& path);

// Writes the top-left `size` pixels of `pixels` as a 24-bit Windows bitmap to the path's exact
// bytes. The new file is written beside the old one, synced and renamed over it, so the file
// at the path is replaced only once the new one is complete; a symbolic link is written
// through, and an existing file's permissions carry over. On failure nothing at the path
// changes and the system's reason is returned.
QString SavePicture(const QImage& pixels, QSize size, const QString& path);
