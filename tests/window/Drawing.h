#pragma once

#include "Inspect.h"
#include "WindowMap.h"

#include <QColor>
#include <QImage>

#include <array>

// What the test draws where on the canvas, and how each figure must come out. Every figure has
// its own patch of canvas, clear of the others and of the start picture.
namespace Drawing {

inline constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Yellow = 0xFFFF00;

// The picture given on the command line: 40 x 30, four quadrants in four colours.
inline constexpr QSize PictureSize{40, 30};
inline QRgb PictureColour(QPoint p)
{
    const bool right = p.x() >= 20, bottom = p.y() >= 15;
    return bottom ? (right ? 0x00FFFFu : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u);
}
inline QImage Picture()
{
    QImage image(PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000 | PictureColour({x, y}));
    return image;
}
// The picture's corners, and white just past its right and bottom edges.
inline QList<Probe> PictureProbes()
{
    QList<Probe> probes;
    for (const QPoint p : {QPoint(0, 0), QPoint(19, 14), QPoint(20, 0), QPoint(39, 14),
                           QPoint(0, 15), QPoint(19, 29), QPoint(20, 15), QPoint(39, 29)})
        probes.append({p, PictureColour(p)});
    probes.append({{40, 0}, White});
    probes.append({{40, 29}, White});
    probes.append({{0, 30}, White});
    probes.append({{39, 30}, White});
    return probes;
}

// A freehand stroke: right along a row, then down at 45 degrees.
struct Stroke {
    QList<QPoint> path;
    QRect bounds;
};
inline const Stroke BlackStroke{{{60, 60}, {160, 60}, {200, 100}}, QRect(QPoint(60, 60), QPoint(200, 100))};
inline const Stroke RedStroke{{{60, 300}, {200, 300}, {240, 340}}, QRect(QPoint(60, 300), QPoint(240, 340))};
// Drawn after the save, then undone and redone.
inline const Stroke UndoneStroke{{{300, 300}, {420, 300}, {460, 340}}, QRect(QPoint(300, 300), QPoint(460, 340))};

// A shape drag: pressed at `from`, held at `mid` (the rubber band shows a smaller figure, whose
// pixel `bandOnly` the finished one leaves white), released at `to`.
struct ShapeDrag {
    const char* name;
    int button;
    QPoint from, mid, to;
    Probe bandOnly;
    QList<Probe> drawn; // on the outline, and white where the figure is open
};

inline const std::array<ShapeDrag, 4> Shapes{{
    {"Line", WindowMap::Line, {260, 40}, {340, 80}, {340, 120}, {{300, 60}, Black},
     {{{260, 40}, Black}, {{280, 60}, Black}, {{300, 80}, Black}, {{340, 120}, Black},
      {{300, 60}, White}, {{300, 90}, White}, {{330, 100}, White}}},
    {"Square", WindowMap::Square, {60, 150}, {110, 185}, {160, 220}, {{85, 185}, Black},
     {{{60, 150}, Black}, {{110, 150}, Black}, {{160, 185}, Black}, {{160, 220}, Black},
      {{60, 185}, Black}, {{85, 185}, White}, {{110, 185}, White}}},
    {"Oval", WindowMap::Oval, {260, 150}, {310, 190}, {360, 230}, {{285, 190}, Black, 1},
     {{{310, 150}, Black, 1}, {{310, 230}, Black, 1}, {{260, 190}, Black, 1}, {{360, 190}, Black, 1},
      {{310, 190}, White}, {{285, 190}, White}, {{262, 152}, White}, {{358, 228}, White}}},
    {"Rounded", WindowMap::Rounded, {420, 150}, {480, 190}, {540, 230}, {{450, 190}, Black},
     {{{480, 150}, Black}, {{480, 230}, Black}, {{420, 190}, Black}, {{540, 190}, Black},
      {{480, 190}, White}, {{450, 190}, White}, {{420, 150}, White}, {{421, 151}, White},
      {{540, 230}, White}}},
}};

// The square is filled from its middle.
inline constexpr QPoint FillAt{110, 185};
inline const QRect SquareBox(QPoint(60, 150), QPoint(160, 220));

} // namespace Drawing
