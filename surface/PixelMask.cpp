#include "surface/PixelMask.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Word = std::uint64_t;

// The words of a row of `width` pixels.
qsizetype WordsFor(int width) { return (qsizetype(width) + 63) / 64; }

// Paints n pixels from p, four at a store where it can: GCC leaves std::fill a pixel at a time.
void PaintRun(QRgb* p, qsizetype n, QRgb colour)
{
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(colour));
    for (; n >= 4; p += 4, n -= 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    std::fill_n(p, n, colour);
}

} // namespace

PixelMask::PixelMask(const QRect& rect)
    : rect_(rect.isEmpty() ? QRect() : rect), wordsPerRow_(rect.isEmpty() ? 0 : WordsFor(rect.width()))
{
    if (rect_.isEmpty())
        return;
    const auto words = std::size_t(wordsPerRow_);
    const auto rows = std::size_t(rect_.height());
    if (words > std::numeric_limits<std::size_t>::max() / sizeof(Word) / rows)
        throw std::bad_alloc();
    words_.reset(static_cast<Word*>(std::calloc(words * rows, sizeof(Word))));
    if (!words_)
        throw std::bad_alloc();
}

bool PixelMask::Test(int x, int y) const
{
    if (!rect_.contains(x, y))
        return false;
    const int bit = x - rect_.left();
    return (Row(y)[bit >> 6] >> (bit & 63)) & 1;
}

PixelMask PixelMask::Cropped(const QRect& rect) &&
{
    if ((rect & rect_) == rect_)
        return std::move(*this);
    return std::as_const(*this).Cropped(rect);
}

PixelMask PixelMask::Cropped(const QRect& rect) const&
{
    const QRect kept = rect & rect_;
    if (kept.isEmpty())
        return {};
    PixelMask out(kept);
    const int offset = kept.left() - rect_.left();
    const qsizetype skip = offset >> 6;
    const int shift = offset & 63;
    const qsizetype readable = wordsPerRow_ - skip;
    const Word tail = kept.width() % 64 == 0 ? ~Word(0) : ~Word(0) >> (64 - kept.width() % 64);
    for (int y = kept.top(); y <= kept.bottom(); ++y) {
        const Word* const from = Row(y) + skip;
        Word* const to = out.Row(y);
        for (qsizetype w = 0; w < out.wordsPerRow_; ++w) {
            Word word = from[w] >> shift;
            if (shift != 0 && w + 1 < readable)
                word |= from[w + 1] << (64 - shift);
            if (w + 1 == out.wordsPerRow_)
                word &= tail;
            // Clear words stay unwritten, so their pages are never touched.
            if (word != 0)
                to[w] = word;
        }
    }
    return out;
}

void PixelMask::Apply(QImage& image, QRgb colour) const
{
    const QRect area = rect_ & image.rect();
    if (area.isEmpty() || image.depth() != 32)
        return;
    // Offsets from the mask's left edge of the pixels the image has.
    const qsizetype lo = area.left() - rect_.left();
    const qsizetype hi = area.right() - rect_.left() + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Word* const bits = Row(y);
        QRgb* const line = reinterpret_cast<QRgb*>(image.scanLine(y)) + rect_.left();
        // The run waiting to be painted, [start, end); runs that meet across words join.
        qsizetype start = 0;
        qsizetype end = 0;
        const auto paint = [&] {
            const qsizetype from = std::max(start, lo);
            const qsizetype to = std::min(end, hi);
            if (from < to)
                PaintRun(line + from, to - from, colour);
        };
        for (qsizetype w = 0; w < wordsPerRow_; ++w) {
            Word word = bits[w];
            while (word != 0) {
                const int first = std::countr_zero(word);
                const int count = std::countr_one(word >> first);
                const qsizetype at = w * 64 + first;
                if (at != end) {
                    paint();
                    start = at;
                }
                end = at + count;
                word = first + count == 64 ? 0 : word & (~Word(0) << (first + count));
            }
        }
        paint();
    }
}
