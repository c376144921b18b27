#pragma once

#include <QIODevice>
#include <QImage>

// What Qt's bitmap decoder leaves undone, and the means to tell: a file that ends before the
// decoder has read what it asked for, and the pixels that run-length data never sets.

// Reads through to another device and notes when a read could not be met in full, that is,
// when the file ended before the decoder had what it asked for.
class EndWatch final : public QIODevice {
public:
    explicit EndWatch(QIODevice& inner);
    bool RanOut() const { return ranOut_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& inner_;
    bool ranOut_ = false;
};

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
