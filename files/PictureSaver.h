#pragma once

#include <QImage>
#include <QString>

// What a save at the path would replace, judged before anything is written.
struct SaveTarget {
    QString error;               // why nothing can be saved there
    bool exists = false;         // a file is there, which a save would replace
    bool holdsOtherFile = false; // an existing file whose content is not a Windows bitmap
};

// Follows a symbolic link to where the picture would go: a folder, a pipe or a device there
// cannot be saved over.
SaveTarget ExamineSaveTarget(const QString& path);

// Writes the top-left `size` pixels of `pixels` as a 24-bit Windows bitmap to the path's exact
// bytes, as SaveFile writes. A failure changes nothing at the path and gives the reason.
QString SavePicture(const QImage& pixels, QSize size, const QString& path);

class SaveContent;
// Writes the content to the path's exact bytes. The new file is written beside the old one, unnamed
// where the file system allows, synced and renamed over it with the old one's owner, group,
// permissions, access list and extended attributes, so the file at the path is replaced only once
// the new one is complete. A file with other names, or whose owner or attributes a new file cannot
// take, or in a folder that takes no new file, is written through instead, its old contents kept in
// a synced backup until the new ones are synced. A symbolic link is written through to its file.
// What a killed save left in the folder goes first. On failure nothing at the path changes and the
// system's reason is returned.
QString SaveFile(const SaveContent& content, const QString& path);
