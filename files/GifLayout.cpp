#include "files/GifLayout.h"

#include "files/FileBytes.h"

#include <algorithm>

namespace {

constexpr int Extension = 0x21, ImageDescriptor = 0x2C, ControlExtension = 0xF9;
constexpr int RestorePrevious = 3; // the disposal that puts back what the frame covered

int Word(FileBytes& bytes)
{
    const int low = bytes.Next(), high = bytes.Next();
    return std::max(low, 0) | std::max(high, 0) << 8;
}

// Past a chain of sub-blocks, each led by its length, up to the empty one.
void SkipSubBlocks(FileBytes& bytes)
{
    for (int size = bytes.Next(); size > 0; size = bytes.Next())
        bytes.Skip(size);
}

} // namespace

GifLayout ReadGifLayout(int fd)
{
    FileBytes bytes(fd);
    bytes.Skip(6); // "GIF89a"
    int width = Word(bytes), height = Word(bytes);
    const int flags = std::max(bytes.Next(), 0);
    bytes.Skip(2); // background colour, aspect ratio
    if (flags & 0x80)
        bytes.Skip(3 << ((flags & 7) + 1));
    GifLayout layout;
    int disposal = 0;
    for (int block = bytes.Next(); block >= 0; block = bytes.Next()) {
        if (block == Extension) {
            const int label = bytes.Next();
            if (label == ControlExtension && bytes.Next() >= 1) {
                disposal = std::max(bytes.Next(), 0) >> 2 & 7;
                bytes.Skip(3);
            }
            SkipSubBlocks(bytes);
            continue;
        }
        if (block != ImageDescriptor)
            break;
        const int left = Word(bytes), top = Word(bytes), w = Word(bytes), h = Word(bytes);
        // The decoder disbelieves a screen far larger than the frame, and sizes a missing one
        // to the frame.
        if (width / 10 > std::max(w, 16384))
            width = 0;
        if (height / 10 > std::max(h, 16384))
            height = 0;
        if (width <= 0)
            width = left + w;
        if (height <= 0)
            height = top + h;
        layout.screen = QSize(width, height);
        layout.frame = QRect(left, top, w, h).intersected(QRect(QPoint(), layout.screen));
        layout.keepsUnder = disposal == RestorePrevious;
        break;
    }
    return layout;
}
