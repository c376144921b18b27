#pragma once

#include <QImage>

#include <vector>

// Everything a surface's image holds: the pixel buffer, which may be larger than the surface
// shows, and for each of its rows how many pixels from the left hold the picture. Memory past
// them was never shown and holds nothing yet.
struct Contents {
    QImage image;
    std::vector<int> shown;

    std::size_t Bytes() const { return std::size_t(image.sizeInBytes()); }
};
