#pragma once

#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// A file's bytes in order from an offset, read a block at a time with pread, so that the
// descriptor's own position stays where it was and a large file is never held whole.
class FileBytes {
public:
    explicit FileBytes(int fd, qint64 offset = 0) : fd_(fd), offset_(offset) {}

    // The next byte, or -1 at the end of the file or on an error.
    int Next()
    {
        if (at_ == end_ && !Fill())
            return -1;
        return buffer_[at_++];
    }
    // Goes on past the next 0xFF; false at the end.
    bool ToNextFF()
    {
        for (;;) {
            if (at_ == end_ && !Fill())
                return false;
            const void* ff = std::memchr(buffer_.data() + at_, 0xFF, end_ - at_);
            if (ff) {
                at_ = std::size_t(static_cast<const uchar*>(ff) - buffer_.data()) + 1;
                return true;
            }
            at_ = end_;
        }
    }
    void Skip(qint64 count)
    {
        if (count <= 0)
            return;
        const qint64 buffered = qint64(end_ - at_);
        if (count <= buffered) {
            at_ += std::size_t(count);
            return;
        }
        offset_ += count - buffered;
        at_ = end_ = 0;
    }
    // Whether a read went past the end of the file.
    bool RanOut() const { return ranOut_; }

private:
    bool Fill()
    {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), offset_);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ranOut_ = true;
                return false;
            }
            offset_ += got;
            at_ = 0;
            end_ = std::size_t(got);
            return true;
        }
    }

    int fd_;
    qint64 offset_; // of the byte after those buffered
    std::array<uchar, 64 * 1024> buffer_{};
    std::size_t at_ = 0, end_ = 0;
    bool ranOut_ = false;
};
