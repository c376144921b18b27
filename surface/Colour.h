#pragma once

#include <QColor>
#include <QRgb>

#include <array>
#include <cstdint>

// A colour as the picture boxes take it: 0x00BBGGRR, red in the low byte. -1 is "no colour",
// what Point() gives outside a picture.
using Colour = std::int32_t;

inline constexpr Colour NoColour = -1;
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Black = 0x000000;

constexpr Colour RGB(int r, int g, int b)
{
    return Colour((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

constexpr bool IsPlainColour(Colour c) { return c >= 0 && c <= 0xFFFFFF; }

constexpr QRgb ToQRgb(Colour c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr Colour FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

inline QColor ToQColor(Colour c) { return QColor::fromRgb(ToQRgb(c)); }
inline Colour FromQColor(const QColor& c) { return FromQRgb(c.rgb()); }

// The 16 colours of the classic text-mode palette: 0-7 dark, 8-15 bright.
constexpr Colour QBColor(int index)
{
    constexpr std::array<Colour, 16> colours{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return colours[static_cast<std::size_t>(index & 15)];
}
