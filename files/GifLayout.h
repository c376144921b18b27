#pragma once

#include <QRect>
#include <QSize>

// What a GIF's headers say about decoding its first frame: the picture it is drawn into and
// whether the decoder must also keep a copy of the area under the frame.
struct GifLayout {
    QSize screen;    // the picture as the decoder allocates it
    QRect frame;     // the first frame, clipped to the screen
    bool keepsUnder = false; // the frame is to be undone afterwards, so what it covers is saved
};

// Reads the headers up to the first frame through the descriptor, without moving its position.
GifLayout ReadGifLayout(int fd);
