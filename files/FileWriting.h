#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// Writing a save's bytes into files already open.

// What a save puts in its file: how many bytes, and how they are written from the file's
// position on: 0, or the system's error number (ENOMEM when memory ran out).
struct SaveContent {
    qint64 bytes = 0;
    std::function<int(int fd)> write;
};
// The top-left `size` pixels as a 24-bit Windows bitmap, packed while it is written.
SaveContent BitmapContent(const QImage& pixels, QSize size);
// Bytes encoded before, as a PNG or a JPEG is; they live as long as the content.
SaveContent BytesContent(QByteArray bytes);

// Writes it all, going on after a short write; false with the system's reason.
bool WriteAll(int fd, const uchar* data, qsizetype size, int& error);
// Writes the top-left `size` pixels as a 24-bit Windows bitmap from the file's position on;
// 0, or the system's error number (ENOMEM when memory ran out).
int WriteBitmapTo(int fd, const QImage& pixels, QSize size);
// Copies the first `size` bytes of one file over the start of another; 0, or the system's
// error number.
int CopyStart(int from, int to, qint64 size);
