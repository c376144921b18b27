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
    // The palette's exact colours, as a sighted person calls them: 0x000080 is navy, not blue.
    static constexpr std::array<const char*, Count> names{
        "Black", "Navy",  "Dark green", "Teal",  "Maroon", "Purple",  "Olive",  "Silver",
        "Grey",  "Blue",  "Green",      "Cyan",  "Red",    "Magenta", "Yellow", "White",
    };
    return cell >= 0 && cell < Count ? QString::fromLatin1(names[std::size_t(cell)]) : QString();
}

int OfColour(Colour c)
{
    for (int cell = 0; cell < Count; ++cell)
        if (QBColor(cell) == c)
            return cell;
    return -1;
}

} // namespace PaletteCells

QString ColourName(Colour c)
{
    if (const int cell = PaletteCells::OfColour(c); cell >= 0)
        return PaletteCells::Name(cell);
    const QRgb rgb = ToQRgb(c);
    return QStringLiteral("Red %1, green %2, blue %3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}
