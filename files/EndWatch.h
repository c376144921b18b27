#pragma once

#include <QIODevice>

// Reads through to another device for a decoder and notes where the file ended on it: a read
// that could not be met in full, and a read that found nothing left at all. A bitmap decoder
// asks for exactly what it needs, so any short read means the file ended before the picture
// did; the JPEG and GIF decoders ask for blocks, so only a read past the end tells.
class EndWatch final : public QIODevice {
public:
    explicit EndWatch(QIODevice& inner);
    bool RanShort() const { return ranShort_; }
    bool ReadPastEnd() const { return readPastEnd_; }
    // A GIF decoder reads to the end while it looks at the header: only what follows counts.
    void ForgetPastEnd() { readPastEnd_ = false; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& inner_;
    bool ranShort_ = false;
    bool readPastEnd_ = false;
};
