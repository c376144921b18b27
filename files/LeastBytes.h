#pragma once

#include <QByteArray>
#include <QtGlobal>

// The fewest bytes a file in `format` ("bmp", "dib", "png", ...) can have and still hold the
// picture its header claims, read through the descriptor: an uncompressed bitmap's rows exactly,
// a PNG's pixels at the best ratio deflate can reach. 0 where the format bounds nothing: run
// lengths can end a bitmap anywhere, a GIF's screen may be far larger than its frames, and a
// JPEG cut short still shows what it holds.
qint64 LeastFileBytes(const QByteArray& format, int fd);
