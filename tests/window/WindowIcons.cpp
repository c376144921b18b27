/*
 * Has xprop print a window's icon property as numbers and rebuilds the images from them; a
 * separate helper measures how much of an image is opaque.
 */
#include "WindowIcons.h"

#include "Child.h"

#include <QProcess>

std::optional<QList<QImage>> WindowIcons(const QString& display, qulonglong window, QString& error)
{
    QProcess xprop;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    xprop.setProcessEnvironment(env);
    EndWithParent(xprop);
    // As decimal numbers: width, height and that many ARGB pixels, for each picture in turn.
    xprop.start("xprop", {"-id", QString::number(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                          " $0+\n", "_NET_WM_ICON"});
    if (!xprop.waitForFinished(10'000) || xprop.exitCode() != 0) {
        // UnknownError is what QProcess reports when it recorded no error: xprop ran, and its own
        // stderr says more than errorString().
        const bool ran = xprop.error() == QProcess::UnknownError;
        error = "xprop: " + (ran ? QString::fromLocal8Bit(xprop.readAllStandardError()) : xprop.errorString());
        return std::nullopt;
    }
    const QString text = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    if (!text.startsWith("_NET_WM_ICON ")) {
        error = "no icon: " + text;
        return std::nullopt;
    }
    // 13 is the length of "_NET_WM_ICON " with its space.
    const QStringList numbers = text.mid(13).split(',', Qt::SkipEmptyParts);
    QList<QImage> icons;
    for (qsizetype at = 0; at + 2 <= numbers.size();) {
        const int width = numbers[at].trimmed().toInt(), height = numbers[at + 1].trimmed().toInt();
        at += 2;
        // A 16 x 16 icon needs 256 more numbers after its two sizes. The product is taken in
        // qsizetype so that large sizes do not overflow int. One broken icon discards those
        // already read.
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > numbers.size()) {
            error = QStringLiteral("a broken icon of %1 x %2").arg(width).arg(height);
            return std::nullopt;
        }
        QImage icon(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                icon.setPixel(x, y, numbers[at++].trimmed().toUInt());
        icons.append(icon);
    }
    return icons;
}

// Alpha from 250 up counts as opaque, so 4 such pixels of 16 give 0.25. A null picture gives 0
// instead of a division by zero.
double Covered(const QImage& picture)
{
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque += qAlpha(picture.pixel(x, y)) >= 250 ? 1 : 0;
    return picture.isNull() ? 0.0 : double(opaque) / (picture.width() * picture.height());
}
