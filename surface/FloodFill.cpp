#include "surface/FloodFill.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Segment {
    int y;  // the row the segment was found on
    int xl; // its pixels, inclusive
    int xr;
    int dy; // the row to look at next is y + dy
};

// First x in [x, end) whose pixel is not `old`, or end.
int RunEnd(const QRgb* line, int x, int end, QRgb old)
{
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi32(int(old));
    for (; x + 4 <= end; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(px, want));
        if (same != 0xFFFF)
            return x + __builtin_ctz(~unsigned(same)) / 4;
    }
#endif
    while (x < end && line[x] == old)
        ++x;
    return x;
}

} // namespace

QRect FloodFill(QImage& image, const QRect& area, QPoint seed, QRgb old, QRgb fill)
{
    const QRect box = area & image.rect();
    if (old == fill || !box.contains(seed))
        return {};
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    if (row(seed.y())[seed.x()] != old)
        return {};

    const int left = box.left(), right = box.right();
    const int top = box.top(), bottom = box.bottom();
    int minX = seed.x(), maxX = seed.x(), minY = seed.y(), maxY = seed.y();

    std::vector<Segment> stack;
    stack.reserve(1024);
    stack.push_back({seed.y(), seed.x(), seed.x(), 1});
    stack.push_back({seed.y() + 1, seed.x(), seed.x(), -1});

    auto push = [&](int y, int xl, int xr, int dy) {
        const int next = y + dy;
        if (next >= top && next <= bottom)
            stack.push_back({y, xl, xr, dy});
    };

    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int y = s.y + s.dy;
        if (y < top || y > bottom)
            continue;
        QRgb* const line = row(y);

        // Extend left from the segment's first pixel.
        int x = s.xl;
        while (x >= left && line[x] == old)
            line[x--] = fill;
        bool inRun = x < s.xl;
        int l = x + 1;
        if (inRun) {
            if (l < s.xl)
                push(y, l, s.xl - 1, -s.dy); // leaked past the left end: look back too
            x = s.xl + 1;
        }
        while (true) {
            if (inRun) {
                const int end = RunEnd(line, x, right + 1, old);
                std::fill(line + x, line + end, fill);
                minX = std::min(minX, l);
                maxX = std::max(maxX, end - 1);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                push(y, l, end - 1, s.dy);
                if (end - 1 > s.xr + 1)
                    push(y, s.xr + 1, end - 1, -s.dy); // leaked past the right end
                x = end;
            }
            // Skip what must not be filled, up to the next run that starts inside the segment.
            for (++x; x <= s.xr && line[x] != old; ++x) {
            }
            if (x > s.xr)
                break;
            l = x;
            inRun = true;
        }
    }
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}
