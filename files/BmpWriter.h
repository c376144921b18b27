#pragma once

#include <QImage>

#include <utility>

class QIODevice;

// Takes the next bytes of the file, all of them, or says false.
class ByteSink {
public:
    virtual bool Take(const uchar* data, qsizetype size) const = 0;

protected:
    ~ByteSink() = default;
};

// A sink that hands the bytes to a callable.
template <typename F>
class SinkOf final : public ByteSink {
public:
    explicit SinkOf(F take) : take_(std::move(take)) {}
    bool Take(const uchar* data, qsizetype size) const override { return take_(data, size); }

private:
    F take_;
};

enum class BmpWritten { Whole, Empty, NoMemory, SinkRefused };

// Writes the top-left `size` pixels of the picture as an uncompressed 24-bit Windows bitmap,
// bottom row first, a band of rows at a time. An RGB32 or ARGB32 picture is read in place (its
// alpha dropped); others are converted first.
BmpWritten WriteBmp24(const QImage& picture, QSize size, const ByteSink& sink);
// The bytes of the file that writes a picture of that size.
qint64 Bmp24FileBytes(QSize size);
// The whole picture, in any format, to a device; false when the device would not take it all.
bool WriteBmp24(const QImage& picture, QIODevice& device);
