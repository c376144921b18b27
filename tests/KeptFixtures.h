#pragma once

#include "files/PictureLoader.h"
#include "files/StateFolder.h"
#include "files/keep/Slots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// The state folder as the tests look into it, and the kept copies they put there.
namespace kept {

inline QString Folder() { return QFile::decodeName(StateFolder()); }

// The names of the files the state folder holds, sorted; with a pattern, those that match.
inline QStringList Files(const QString& pattern = QStringLiteral("*"))
{
    return QDir(Folder()).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}
inline QStringList Copies() { return Files(QStringLiteral("kept-*.bmp")); }

inline QString CopyPath(const QByteArray& id) { return Folder() + "/kept-" + QString::fromLatin1(id) + ".bmp"; }

// A picture whose every pixel differs from its neighbours, the same for the same seed.
inline QImage Pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13 + seed * 3) & 255, (x ^ y) & 255));
    return image;
}

// A slot of a window that ran and is gone, holding the picture under the name; its id.
inline QByteArray DeadSlot(const QImage& picture, const QByteArray& name,
                           qint64 keptAt = QDateTime::currentMSecsSinceEpoch())
{
    int error = 0;
    Slot slot = Slot::Create(error);
    if (!slot.IsHeld() || slot.Write(picture, {name, picture.size(), keptAt}) != 0)
        return {};
    return slot.Id();
}

// What a copy holds, read as a restore reads it: through the loader that Open uses.
inline QImage Picture(const QString& path) { return LoadPicture(path, White).image; }

// Empty when both pictures are the same, else the first pixel that differs.
inline QString Differs(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y)
                    .arg(actual.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'));
    return {};
}

// Moves a file's time of last change back by that many seconds.
inline bool Age(const QString& path, qint64 seconds)
{
    const timespec when[2] = {{0, UTIME_OMIT}, {time_t(QDateTime::currentSecsSinceEpoch() - seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0) == 0;
}

} // namespace kept

#define COMPARE_PICTURES(actual, expected)                                                        \
    do {                                                                                           \
        const QString diff_ = kept::Differs((actual), (expected));                                 \
        QVERIFY2(diff_.isEmpty(), qPrintable(diff_));                                              \
    } while (false)
