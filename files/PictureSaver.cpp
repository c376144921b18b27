#include "files/PictureSaver.h"

#include "files/BmpWriter.h"

#include <QFileInfo>
#include <QSaveFile>

QString SavePicture(const QImage& picture, const QString& path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    if (picture.isNull())
        return QStringLiteral("there is no picture to save");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!WriteBmp24(picture, file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
