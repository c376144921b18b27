#pragma once

#include <QImage>

class QIODevice;

// Writes the picture to the device as an uncompressed 24-bit Windows bitmap, bottom row first,
// a band of rows at a time; false when the device would not take it all.
bool WriteBmp24(const QImage& picture, QIODevice& device);
