#pragma once

#include <QImage>

// Writing a save's bytes into files already open.

// Writes it all, going on after a short write; false with the system's reason.
bool WriteAll(int fd, const uchar* data, qsizetype size, int& error);
// Writes the top-left `size` pixels as a 24-bit Windows bitmap from the file's position on;
// 0, or the system's error number (ENOMEM when memory ran out).
int WriteBitmapTo(int fd, const QImage& pixels, QSize size);
// Copies the first `size` bytes of one file over the start of another; 0, or the system's
// error number.
int CopyStart(int from, int to, qint64 size);
