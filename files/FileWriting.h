#pragma once

#include <QByteArray>
#include <QImage>

#include <utility>

// Writing a save's bytes into files already open.

// What a save puts in its file: how many bytes, and their writing from the file's position on.
class SaveContent {
public:
    virtual qint64 Bytes() const = 0;
    // 0, or the system's error number (ENOMEM when memory ran out).
    virtual int WriteTo(int fd) const = 0;

protected:
    ~SaveContent() = default;
};

// The top-left `size` pixels as a 24-bit Windows bitmap, packed while it is written.
class BitmapContent final : public SaveContent {
public:
    BitmapContent(const QImage& pixels, QSize size) : pixels_(pixels), size_(size) {}
    qint64 Bytes() const override;
    int WriteTo(int fd) const override;

private:
    QImage pixels_;
    QSize size_;
};

// Bytes encoded before, as a PNG's or a JPEG's are.
class BytesContent final : public SaveContent {
public:
    explicit BytesContent(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 Bytes() const override { return bytes_.size(); }
    int WriteTo(int fd) const override;

private:
    QByteArray bytes_;
};

// Writes it all, going on after a short write; false with the system's reason.
bool WriteAll(int fd, const uchar* data, qsizetype size, int& error);
// Writes the top-left `size` pixels as a 24-bit Windows bitmap from the file's position on;
// 0, or the system's error number (ENOMEM when memory ran out).
int WriteBitmapTo(int fd, const QImage& pixels, QSize size);
// Copies the first `size` bytes of one file over the start of another; 0, or the system's
// error number.
int CopyStart(int from, int to, qint64 size);
