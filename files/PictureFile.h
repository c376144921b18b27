#pragma once

#include "files/Descriptor.h"

#include <QString>

// A picture file opened for reading, or why it could not be.
struct OpenedFile {
    Descriptor fd;
    qint64 size = 0;
    QString error; // empty when open
};

// Opens the file by its exact bytes without ever waiting: a pipe or a device that took the
// name's place between a look and the opening is refused from what was opened. The descriptor
// blocks again for reading.
OpenedFile OpenForReading(const QString& path);
// A file in memory that holds the bytes, opened as a picture file is: what comes in through the
// clipboard or a drop is read as a file of its own would be.
OpenedFile FileOfBytes(const QByteArray& bytes);
