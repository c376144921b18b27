#pragma once

#include <QSize>
#include <QtGlobal>

#include <vector>

// What the markers of a JPEG file say about decoding it: the frame, its components' sampling
// and how many scans the decoder would have to take in.
struct JpegLayout {
    struct Component {
        int h = 1, v = 1; // sampling factors
    };
    QSize size;
    bool progressive = false;
    std::vector<Component> components;
    int scans = 0;     // counted up to the end of the picture, or to one past the limit
    int scanLimit = 0; // the most scans a picture of this size may have

    bool TooManyScans() const { return scans > scanLimit; }
    // A decoder that takes in more than one scan keeps every coefficient of the picture.
    bool KeepsAllCoefficients() const { return progressive || scans > 1; }
    // Those coefficients: two bytes for each of the 64 in every block of every component.
    qint64 CoefficientBytes() const;
};

// The most scans a picture of this many pixels may have. Each scan takes the decoder through
// every block of the picture, so the limit keeps the whole count within about a second.
int JpegScanLimit(qint64 pixels);

// Walks the markers from the start of the file through the descriptor, a block at a time,
// without moving the descriptor's position, and stops once the scans pass the limit.
JpegLayout ReadJpegLayout(int fd);
