#pragma once

#include <QPoint>
#include <QRect>

#include <array>

// Where things are in the window, in logical pixels from the client area's top-left, as a
// user finds them at 96 DPI.
namespace WindowMap {

inline constexpr QSize Size{694, 480};
inline constexpr QSize Canvas{640, 480};

// The top-left corner of a tool-strip button, by its 1-based index; 3 and 10 are rules.
inline constexpr QPoint Button(int index)
{
    constexpr std::array<int, 15> rowTop{0, 2, 2, 0, 30, 30, 52, 52, 74, 74, 0, 102, 102, 124, 124};
    const bool left = index == 1 || (index > 3 && index < 10 ? index % 2 == 0 : index % 2 == 1);
    return {left ? 642 : 665, rowTop[std::size_t(index)]};
}
inline constexpr QPoint ButtonCentre(int index) { return Button(index) + QPoint(11, 11); }
// Inside a button's frame but clear of its icon: shows whether the button is pressed.
inline constexpr QPoint ButtonFace(int index) { return Button(index) + QPoint(2, 11); }
// Bare tool strip beside the buttons, for its background colour.
inline constexpr QPoint StripBackground{641, 135};
inline constexpr std::array<int, 10> ToolButtons{4, 5, 6, 7, 8, 9, 11, 12, 13, 14};

enum Index { Save = 1, Draw = 4, Fill = 6, Line = 11, Square = 12, Oval = 13, Rounded = 14 };

// The middle of palette cell i: two columns of 22 x 12 cells from (644, 202).
inline constexpr QPoint PaletteCell(int i) { return {644 + 22 * (i % 2) + 11, 202 + 12 * (i / 2) + 6}; }
enum PaletteColour { BrightRed = 12, Yellow = 14 };

// Inside the swatch of the current colour.
inline constexpr QPoint Swatch{659, 186};

} // namespace WindowMap
