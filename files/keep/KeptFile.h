#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// What a kept copy holds besides the canvas's pixels.
struct KeptInfo {
    QByteArray name;   // the document's name, its exact bytes
    QSize size;        // the canvas's, in pixels
    qint64 keptAt = 0; // when the copy was taken, in milliseconds since the epoch
};

// A kept copy is a Windows bitmap that any picture viewer opens: 32 bits a pixel, rows from the
// top, laid out as the canvas image holds them in memory, so that they are written as they are,
// with nothing to convert. The pixels start a page into the file, so that rows held whole at the
// start of a page of memory go from there to the disk without a copy in the system's cache. The
// info follows the pixels, where bitmap readers never look.
inline constexpr qint64 KeptPixelsAt = 4096;

// Writes the copy of the top-left info.size pixels of an RGB32 image to a file open for writing
// at its start; 0, or the system's error number; ECANCELED once `abandon` is set.
int WriteKept(int fd, const QImage& pixels, const KeptInfo& info,
              const std::atomic<bool>* abandon = nullptr);
// The bytes of such a file.
qint64 KeptFileBytes(QSize size, qsizetype nameBytes);

struct ReadKept {
    KeptInfo info;
    QString error; // why the file is no whole kept copy; empty when it is one
};
// Reads the info at the end of a kept copy, and checks that the bitmap before it is whole, of
// the size the info gives, and no larger than a picture may be.
ReadKept ReadKeptInfo(int fd);
