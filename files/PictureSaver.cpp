#include "files/PictureSaver.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QString SavePicture(const QImage& picture, const QString& path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) {
        // A short write fails without a reason; trying the rest again gives the system's.
        if (file.error() != QFileDevice::NoError)
            file.flush();
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : writer.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
