#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <random>

// The flood fill's hard cases, as walls of black on white.
namespace patterns {

inline constexpr QRgb Wall = 0xFF000000;
inline constexpr QRgb Free = 0xFFFFFFFF;

inline QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Free);
    return image;
}

// One-pixel corridors along the rows, joined at alternate ends.
inline QImage SerpentineRows(int w, int h)
{
    QImage image = Blank(w, h);
    for (int y = 1; y < h; y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int gap = (y / 2) % 2 == 0 ? w - 1 : 0;
        for (int x = 0; x < w; ++x)
            if (x != gap)
                line[x] = Wall;
    }
    return image;
}

// One-pixel corridors along the columns, joined at alternate ends.
inline QImage SerpentineColumns(int w, int h)
{
    QImage image = Blank(w, h);
    for (int x = 1; x < w; x += 2) {
        const int gap = (x / 2) % 2 == 0 ? h - 1 : 0;
        for (int y = 0; y < h; ++y)
            if (y != gap)
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] = Wall;
    }
    return image;
}

// Every other pixel of every other row set.
inline QImage Lattice(int w, int h)
{
    QImage image = Blank(w, h);
    for (int y = 0; y < h; y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; x += 2)
            line[x] = Wall;
    }
    return image;
}

// Walls at random, a given share of the pixels, from a fixed seed.
inline QImage Noise(int w, int h, double share, std::uint32_t seed)
{
    QImage image = Blank(w, h);
    std::mt19937 random(seed);
    std::bernoulli_distribution wall(share);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (wall(random))
                line[x] = Wall;
    }
    return image;
}

// Wall rectangles of any size at random, from a fixed seed: long runs, rooms and narrow gaps.
inline QImage Rectangles(int w, int h, int count, std::uint32_t seed)
{
    QImage image = Blank(w, h);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const int x = int(random() % unsigned(w));
        const int y = int(random() % unsigned(h));
        const QRect wall = QRect(x, y, 1 + int(random() % unsigned(w)) / 3, 1 + int(random() % unsigned(h)) / 3)
                           & image.rect();
        for (int row = wall.top(); row <= wall.bottom(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            std::fill(line + wall.left(), line + wall.right() + 1, Wall);
        }
    }
    return image;
}

} // namespace patterns
