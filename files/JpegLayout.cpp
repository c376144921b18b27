#include "files/JpegLayout.h"

#include "files/FileBytes.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// A scan over the blocks of a picture costs about 0.25 ns a pixel when its data is all but
// empty; four billion pixel-scans are about a second of that.
constexpr qint64 ScanPixelBudget = 4'000'000'000;
// Every ordinary progressive script fits, whatever the size: libjpeg's own has 10 scans.
constexpr int MinScanLimit = 16;
// Even a tiny picture's scan costs about a microsecond to set up.
constexpr int MaxScanLimit = 1000;

bool IsFrameHeader(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(int marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// Markers that stand alone, without a length: the restart markers, SOI and TEM.
bool StandsAlone(int marker) { return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01; }

// The marker after the 0xFF just consumed, past any fill bytes; -1 at the end.
int MarkerAfterFF(FileBytes& bytes)
{
    int c = bytes.Next();
    while (c == 0xFF)
        c = bytes.Next();
    return c;
}

// Past a scan's entropy-coded data to the marker that ends it; -1 at the end.
int MarkerAfterScan(FileBytes& bytes)
{
    for (;;) {
        if (!bytes.ToNextFF())
            return -1;
        const int c = MarkerAfterFF(bytes);
        // A stuffed zero and the restart markers belong to the data.
        if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7))
            return c;
    }
}

void ReadFrame(FileBytes& bytes, int length, int marker, JpegLayout& layout)
{
    std::array<uchar, 6> head{};
    for (uchar& b : head)
        b = uchar(std::max(bytes.Next(), 0));
    layout.progressive = IsProgressive(marker);
    layout.size = QSize(qFromBigEndian<quint16>(&head[3]), qFromBigEndian<quint16>(&head[1]));
    int left = length - 2 - 6;
    for (int i = 0; i < head[5] && left >= 3; ++i, left -= 3) {
        bytes.Next(); // component id
        const int sampling = std::max(bytes.Next(), 0);
        bytes.Next(); // quantisation table
        layout.components.push_back({std::max(sampling >> 4, 1), std::max(sampling & 15, 1)});
    }
    bytes.Skip(std::max(left, 0));
    layout.scanLimit = JpegScanLimit(qint64(layout.size.width()) * layout.size.height());
}

} // namespace

int JpegScanLimit(qint64 pixels)
{
    if (pixels <= 0)
        return MaxScanLimit;
    return int(std::clamp<qint64>(ScanPixelBudget / pixels, MinScanLimit, MaxScanLimit));
}

qint64 JpegLayout::CoefficientBytes() const
{
    int hMax = 1, vMax = 1;
    for (const Component& c : components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    const auto blocks = [](qint64 samples, int factor, int most) {
        const qint64 inBlocks = (samples * factor + qint64(most) * 8 - 1) / (qint64(most) * 8);
        return (inBlocks + factor - 1) / factor * factor;
    };
    qint64 bytes = 0;
    for (const Component& c : components)
        bytes += blocks(size.width(), c.h, hMax) * blocks(size.height(), c.v, vMax) * 64 * 2;
    return bytes;
}

JpegLayout ReadJpegLayout(int fd)
{
    JpegLayout layout;
    layout.scanLimit = MaxScanLimit;
    FileBytes bytes(fd);
    bool frameSeen = false;
    int marker = -2; // none yet: look for the next one
    for (;;) {
        if (marker == -2) {
            if (!bytes.ToNextFF())
                break;
            marker = MarkerAfterFF(bytes);
        }
        if (marker < 0 || marker == 0xD9) // the end of the file or of the picture
            break;
        const int current = std::exchange(marker, -2);
        if (StandsAlone(current) || current == 0x00)
            continue;
        const int high = bytes.Next(), low = bytes.Next();
        if (high < 0 || low < 0)
            break;
        const int length = high << 8 | low;
        if (length < 2)
            continue;
        if (IsFrameHeader(current) && !frameSeen) {
            frameSeen = true;
            ReadFrame(bytes, length, current, layout);
        } else {
            bytes.Skip(length - 2);
        }
        if (current == 0xDA) {
            if (++layout.scans > layout.scanLimit)
                break;
            marker = MarkerAfterScan(bytes);
        }
    }
    return layout;
}
