#pragma once

#include <QImage>
#include <QSize>

#include <algorithm>
#include <vector>

// For each row of an image, how many pixels from the left hold the picture; memory past them
// was never shown and holds nothing yet. It also keeps a rectangle from the top-left every row
// of which is known to be shown, so that a window growing a pixel at a time looks only at the
// rows it adds.
class ShownRows {
public:
    ShownRows() = default;
    ShownRows(int rows, int width) : rows_(std::size_t(rows), width), known_(width, rows) {}

    int Width(int y) const { return rows_[std::size_t(y)]; }
    int Rows() const { return int(rows_.size()); }
    std::size_t Bytes() const { return rows_.capacity() * sizeof(int); }
    // New rows at the bottom hold nothing; rows cut off at the bottom go.
    void Resize(int rows)
    {
        rows_.resize(std::size_t(rows), 0);
        known_.setHeight(std::min(known_.height(), rows));
    }
    // Gives the background to the pixels up to size not shown yet, a cache line ahead, so that
    // a window growing a pixel at a time does not come back to every row at every step.
    void Uncover(QImage& image, QSize size, QRgb background);

private:
    std::vector<int> rows_;
    QSize known_; // rows [0, height) each show at least width pixels
};

// Everything a surface's image holds: the pixel buffer, which may be larger than the surface
// shows, and which of its pixels hold the picture.
struct Contents {
    QImage image;
    ShownRows shown;

    std::size_t Bytes() const { return std::size_t(image.sizeInBytes()); }
};
