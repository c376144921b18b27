#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

// One bit for each pixel of a rectangle, such as the pixels a fill changed: undo paints them
// back in the old colour and redo in the new one, without the pixels themselves being kept.
// Rows are padded to whole 64-bit words, the leftmost pixel in the lowest bit. A new mask is
// all clear and its words come from calloc, so a mask over a huge area takes memory only for
// the pages of rows it marks.
class PixelMask {
public:
    PixelMask() = default;
    // Throws std::bad_alloc when there is no memory for it.
    explicit PixelMask(const QRect& rect);
    // A mask moved from is left empty.
    PixelMask(PixelMask&& other) noexcept
        : rect_(std::exchange(other.rect_, QRect())), wordsPerRow_(std::exchange(other.wordsPerRow_, 0)),
          words_(std::move(other.words_))
    {
    }
    PixelMask& operator=(PixelMask&& other) noexcept
    {
        rect_ = std::exchange(other.rect_, QRect());
        wordsPerRow_ = std::exchange(other.wordsPerRow_, 0);
        words_ = std::move(other.words_);
        return *this;
    }

    QRect Rect() const { return rect_; }
    bool IsEmpty() const { return rect_.isEmpty(); }
    // The bytes its words take.
    std::size_t Bytes() const { return std::size_t(wordsPerRow_) * std::size_t(rect_.height()) * 8; }

    // Whether (x, y) is marked; false outside Rect().
    bool Test(int x, int y) const;
    // Marks pixels x0 to x1 of row y, all inside Rect().
    void SetRun(int y, int x0, int x1)
    {
        using Word = std::uint64_t;
        Word* const row = Row(y);
        const int from = x0 - rect_.left();
        const int to = x1 - rect_.left();
        const Word first = ~Word(0) << (from & 63);
        const Word last = ~Word(0) >> (63 - (to & 63));
        if (from >> 6 == to >> 6) {
            row[from >> 6] |= first & last;
            return;
        }
        row[from >> 6] |= first;
        for (int w = (from >> 6) + 1; w < to >> 6; ++w)
            row[w] = ~Word(0);
        row[to >> 6] |= last;
    }

    // Marks the pixels of row y from x0 whose bits are set, the first pixel lowest; all those
    // inside Rect().
    void SetBits(int y, int x0, std::uint64_t bits)
    {
        using Word = std::uint64_t;
        Word* const row = Row(y);
        const int from = x0 - rect_.left();
        const int shift = from & 63;
        row[from >> 6] |= bits << shift;
        if (shift != 0 && (bits >> (64 - shift)) != 0)
            row[(from >> 6) + 1] |= bits >> (64 - shift);
    }

    // A compact copy of the part inside rect, such as the rectangle a fill changed; a mask
    // about to go hands over its words when the rectangle is its own.
    PixelMask Cropped(const QRect& rect) const&;
    PixelMask Cropped(const QRect& rect) &&;
    // Paints every marked pixel of a 32-bit image in colour.
    void Apply(QImage& image, QRgb colour) const;

private:
    struct Free {
        void operator()(std::uint64_t* words) const { std::free(words); }
    };
    std::uint64_t* Row(int y) { return words_.get() + qsizetype(y - rect_.top()) * wordsPerRow_; }
    const std::uint64_t* Row(int y) const
    {
        return words_.get() + qsizetype(y - rect_.top()) * wordsPerRow_;
    }

    QRect rect_;
    qsizetype wordsPerRow_ = 0;
    std::unique_ptr<std::uint64_t[], Free> words_;
};
