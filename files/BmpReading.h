#pragma once

#include <QImage>

// What Qt's bitmap decoder leaves undone: the pixels that run-length data never sets.

// Where a run-length-encoded bitmap's data starts and the picture it fills.
struct BmpRle {
    bool found = false; // the file is run-length encoded
    bool fourBit = false;
    int width = 0, height = 0;
    bool topDown = false;
    qint64 dataStart = 0;
};

// Reads the headers the way the decoder does; `fileHeader` is false for a header-less DIB.
BmpRle ReadBmpRle(int fd, qint64 fileSize, bool fileHeader);

// The decoder leaves the pixels that the data skips (a jump, an early end of a line or of the
// picture) as whatever memory held. Walks the data as it does and paints those pixels of the
// top-left part `picture` with the background. False when there is no memory to do so.
bool FillRleGaps(int fd, const BmpRle& rle, QImage& picture, QRgb background);
