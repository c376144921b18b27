#include "panel/PaletteCells.h"

#include "surface/Rounding.h"

#include <array>
#include <cmath>

namespace PaletteCells {

QPointF Centre(int cell)
{
    return QPointF(Width * Column(cell) + Width / 2.0, Height * Row(cell) + Height / 2.0);
}

QRect Pixels(int cell, double twipsPerPixel, QSize size)
{
    // Rounded as the surface rounds the box's corners; the box includes both.
    const auto pixel = [twipsPerPixel](double twips) { return PixelOf(twips / twipsPerPixel).value_or(0); };
    const int column = Column(cell), row = Row(cell);
    const int left = pixel(Width * column), top = pixel(Height * row);
    int right = pixel(Width * (column + 1)), bottom = pixel(Height * (row + 1));
    if (column + 1 < Columns)
        --right;
    if (cell + Columns < Count)
        --bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(QPoint(), size);
}

int AtPixel(QPoint pixel, double twipsPerPixel, QSize size)
{
    for (int cell = 0; cell < Count; ++cell)
        if (Pixels(cell, twipsPerPixel, size).contains(pixel))
            return cell;
    return -1;
}

int Moved(int cell, int key)
{
    int column = Column(cell), row = Row(cell);
    switch (key) {
    case Qt::Key_Left: column = std::max(column - 1, 0); break;
    case Qt::Key_Right: column = std::min(column + 1, Columns - 1); break;
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    case Qt::Key_Down: row = std::min(row + 1, Count / Columns - 1); break;
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return Count - 1;
    default: return cell;
    }
    return row * Columns + column;
}

QString Name(int cell)
{
    static constexpr std::array<const char*, Count> names{
        "Black",     "Blue",         "Green",        "Cyan",       "Red",         "Magenta",
        "Dark yellow", "Light grey", "Dark grey",    "Bright blue", "Bright green", "Bright cyan",
        "Bright red", "Bright magenta", "Yellow",    "White",
    };
    return cell >= 0 && cell < Count ? QString::fromLatin1(names[std::size_t(cell)]) : QString();
}

} // namespace PaletteCells

QString ColourName(Colour c)
{
    for (int i = 0; i < PaletteCells::Count; ++i)
        if (QBColor(i) == c)
            return PaletteCells::Name(i);
    const QRgb rgb = ToQRgb(c);
    return QStringLiteral("Red %1, green %2, blue %3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}
