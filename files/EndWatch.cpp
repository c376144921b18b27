#include "files/EndWatch.h"

EndWatch::EndWatch(QIODevice& inner) : inner_(inner)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool EndWatch::seek(qint64 pos) { return QIODevice::seek(pos) && inner_.seek(pos); }

qint64 EndWatch::readData(char* data, qint64 maxSize)
{
    qint64 total = 0;
    while (total < maxSize) {
        const qint64 got = inner_.read(data + total, maxSize - total);
        if (got < 0 && total == 0)
            return -1;
        if (got <= 0)
            break;
        total += got;
    }
    if (total < maxSize)
        ranShort_ = true;
    if (total == 0 && maxSize > 0)
        readPastEnd_ = true;
    return total;
}
