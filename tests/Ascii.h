#pragma once

#include "surface/Colour.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

// Small pictures written as rows of characters, one per pixel, for fixtures that show a fault
// at a glance: '.' white, '#' black, 'r' red, 'g' green, 'b' blue, 'y' yellow.
namespace ascii {

inline const QHash<QChar, Colour>& Legend()
{
    static const QHash<QChar, Colour> legend{
        {'.', White}, {'#', Black},          {'r', RGB(255, 0, 0)},
        {'g', RGB(0, 255, 0)}, {'b', RGB(0, 0, 255)}, {'y', RGB(255, 255, 0)},
    };
    return legend;
}

inline QImage Image(const QStringList& rows)
{
    QImage image(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ToQRgb(Legend().value(rows[y][x], White)));
    return image;
}

inline QChar CharOf(QRgb pixel)
{
    const Colour c = FromQRgb(pixel);
    for (auto it = Legend().begin(); it != Legend().end(); ++it)
        if (it.value() == c)
            return it.key();
    return '?';
}

inline QStringList Rows(const QImage& image, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    QStringList rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QString row;
        for (int x = area.left(); x <= area.right(); ++x)
            row += CharOf(image.pixel(x, y));
        rows << row;
    }
    return rows;
}

// Empty when the top-left of the image matches the rows, else the first differing pixel and
// both pictures.
inline QString Compare(const QImage& image, const QStringList& expected)
{
    const QRect area(0, 0, int(expected.value(0).size()), int(expected.size()));
    if (!image.rect().contains(area))
        return QStringLiteral("image %1x%2 is smaller than the expected %3x%4")
            .arg(image.width()).arg(image.height()).arg(area.width()).arg(area.height());
    const QStringList actual = Rows(image, area);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (actual[y][x] != expected[y][x])
                return QStringLiteral("pixel (%1, %2) is '%3', expected '%4'\nactual:\n%5\nexpected:\n%6")
                    .arg(x).arg(y).arg(actual[y][x]).arg(expected[y][x])
                    .arg(actual.join('\n'), expected.join('\n'));
    return {};
}

} // namespace ascii

#define COMPARE_ASCII(image, rows)                                                                 \
    do {                                                                                           \
        const QString diff_ = ascii::Compare((image), (rows));                                     \
        QVERIFY2(diff_.isEmpty(), qPrintable(diff_));                                              \
    } while (false)
