#pragma once

#include "surface/Contents.h"
#include "surface/PixelMask.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <variant>
#include <vector>

// What changes of a surface's pixels replaced, kept so that they can be reverted; reverted
// again, they are redone. Each kind holds no more than its change needs.

// The pixels that were in some rectangles.
struct PixelPatch {
    struct Piece {
        QRect rect;
        std::size_t offset; // of its first pixel in `pixels`; rows follow each other unpadded
    };
    std::vector<Piece> pieces;
    std::vector<QRgb> pixels;

    std::size_t Bytes() const
    {
        return pixels.capacity() * sizeof(QRgb) + pieces.capacity() * sizeof(Piece);
    }
};

// A flood fill: the pixels it painted, and the colour they had and got. Which of the two they
// show is `filled`.
struct FillPatch {
    PixelMask mask;
    QRgb old = 0;
    QRgb fill = 0;
    bool filled = true;

    std::size_t Bytes() const { return mask.Bytes(); }
};

// Everything the image held, before setting a picture replaced it whole; reverted, what the
// surface held instead. `other` is which pixels of the image held the picture on the other
// side, then: whatever lies beyond them was only uncovered since, and shows the background.
struct ContentsPatch {
    Contents contents;
    ShownRows other;

    std::size_t Bytes() const { return contents.Bytes() + other.Bytes(); }
};

using Change = std::variant<PixelPatch, FillPatch, ContentsPatch>;

// The changes of one step, in the order they were made; reverting runs them backwards.
struct Changes {
    std::vector<Change> list;

    bool Empty() const { return list.empty(); }
    std::size_t Bytes() const;
};
