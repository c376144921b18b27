#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class Surface;

// A copy of the canvas that follows it: each update copies only the tiles drawn on since the
// last, into memory that stays mapped from one update to the next, its rows unpadded from the
// start of a page, as a kept copy's file holds them. The window updates it; the writer's thread
// reads it or makes room in it, never while the window does.
class Mirror {
public:
    // Makes room for a canvas of the size, touching every page, so that copying into it later
    // never waits for the system to provide memory. False, with nothing changed, when there is
    // no memory for it.
    bool Reserve(QSize size);
    bool HasRoomFor(QSize size) const { return Bytes(size) <= capacity_; }
    // Brings the copy up to date with the surface, and clears the surface's marks. False, with
    // nothing copied, when there is no memory for a larger copy.
    bool Update(Surface& surface);
    // The copy, without a copy of its own; empty before the first update.
    QImage Image() const;

private:
    static qint64 Bytes(QSize size) { return qint64(size.width()) * size.height() * 4; }

    struct Free {
        void operator()(uchar* p) const;
    };
    std::unique_ptr<uchar, Free> buffer_;
    qint64 capacity_ = 0;
    QSize size_; // of the canvas copied; empty before the first update
};
