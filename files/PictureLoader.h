#pragma once

#include "surface/Colour.h"

#include <QImage>
#include <QSize>
#include <QString>

// A picture read from a file, or why it could not be.
struct LoadedPicture {
    QImage image; // RGB32; null with an empty path, which names no picture
    QString error; // empty on success
    QString notice; // to tell once the picture is shown: that its file ended early
    bool ok() const { return error.isEmpty(); }
};

// The most memory a picture's decoding may hold.
inline constexpr qint64 MaxPictureBytes = qint64(256) << 20;

// Reads a BMP or DIB, JPEG, GIF (its first frame) or PNG picture, deciding the format from
// the content, not the name. Transparent pixels are laid over the background colour. With a
// canvas size, only the picture's top-left part that the canvas shows is returned, and a
// JPEG decoder does not even make the rest. A JPEG or GIF whose file ends before the part wanted
// comes back with what could be read and a notice saying so; a bitmap or PNG is refused.
LoadedPicture LoadPicture(const QString& path, Colour background, QSize canvas);
// The whole picture.
LoadedPicture LoadPicture(const QString& path, Colour background);
// The same for a picture's bytes from the clipboard or a drop, read as a file of them would be,
// within the same limits; `name` says in a notice what picture ended early.
LoadedPicture LoadPictureBytes(const QByteArray& bytes, const QString& name, Colour background,
                               QSize canvas);
