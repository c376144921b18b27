#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class QImageReader;

// How a picture is to be decoded: which part of it, and what the decoder holds meanwhile.
struct DecodePlan {
    QSize size;               // the whole picture, as the decoder sees it
    QSize part;               // its top-left part that is wanted
    bool decoderClips = false; // the decoder makes only that part (JPEG)
    qint64 decodingBytes = 0; // held at the decoding's height, the part's copy not counted
    int allocationMiB = 0;    // the limit for the decoder's own image; 0 when not known
    QString refusal;          // why the picture is not to be decoded at all
};

// Plans the decoding of a file of `fileSize` bytes in `format` ("bmp", "dib", "jpeg", "gif",
// "png") whose header the reader has read, for a canvas of `canvas` pixels (all of the picture
// when the size is not valid). Reads the markers of a JPEG, the first frame of a GIF and the
// header of a bitmap or PNG through `fd`.
DecodePlan PlanDecoding(const QByteArray& format, QImageReader& reader, int fd, qint64 fileSize,
                        QSize canvas);
