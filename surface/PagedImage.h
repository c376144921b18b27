#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

class ShownRows;

// Images in pages mapped for each alone, which grow in place: the rows move within the same
// pages to a longer stride and more pages follow them, so that a window dragged larger copies
// nothing into fresh memory and faults each page in once. An image's pages go back to the
// system as soon as it is freed.
class PagedImage {
public:
    // An RGB32 image of the size, whose pages this follows; null when there is no memory for it.
    QImage Make(QSize size);
    // Whether the image is the last one made here and no one else holds it, so that it may grow.
    bool Holds(const QImage& image) const;
    // Grows the image this holds to the size, keeping the pixels that `shown` says each row
    // holds; false, with the image as it was, when there is no memory for it.
    bool Grow(QImage& image, QSize size, const ShownRows& shown);

    struct Pages {
        void* base;
        std::size_t bytes;
    };

private:
    std::weak_ptr<Pages> pages_;
};
