#pragma once

#include "surface/Colour.h"

#include <QPointF>
#include <QRect>
#include <QString>

// The palette's 16 cells, two columns by eight rows from the top left, each 330 x 180 of the
// palette's twips: where they lie, how the keyboard moves between them and what they are called.
namespace PaletteCells {

inline constexpr int Count = 16;
inline constexpr int Columns = 2;
inline constexpr int Width = 330;
inline constexpr int Height = 180;

inline constexpr int Column(int cell) { return cell % Columns; }
inline constexpr int Row(int cell) { return cell / Columns; }
QPointF Centre(int cell); // in twips
// The pixels that show a cell's colour on a palette of the given size and twips per pixel: its
// box, less the edges its right and lower neighbours, painted after it, cover.
QRect Pixels(int cell, double twipsPerPixel, QSize size);
// The cell showing at a pixel, or -1 where none does.
int AtPixel(QPoint pixel, double twipsPerPixel, QSize size);
// Where an arrow key, Home or End moves from a cell; the edges stop it.
int Moved(int cell, int key);
// "Black", "Navy", ... "Red", "Magenta", "Yellow", "White": what each cell shows.
QString Name(int cell);
// The cell that shows a colour, or -1 when none does.
int OfColour(Colour c);

} // namespace PaletteCells

// A colour as a screen reader says it: its palette name, else its red, green and blue.
QString ColourName(Colour c);
