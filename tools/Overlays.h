#pragma once

#include "surface/Colour.h"

#include <QLine>
#include <QRect>

#include <cstdint>

// The rubber bands that lie over the canvas while a shape is dragged out. They are painted
// over the image and never drawn into it; their geometry stays while they are hidden.

// The window system's text colour, the overlays' own.
inline constexpr Colour OverlayColour = Black;

// onfly2: a line between two points, in canvas pixels.
struct LineOverlay {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Visible = false;

    bool operator==(const LineOverlay&) const = default;
};

// onfly: a shape in its bounds, in canvas pixels. Squares, circles and rounded squares take
// the smaller side of the bounds and sit centred in them.
struct ShapeOverlay {
    enum Kind : std::int16_t {
        Rectangle = 0,
        Square = 1,
        Oval = 2,
        Circle = 3,
        RoundedRectangle = 4,
        RoundedSquare = 5,
    };
    std::int16_t Shape = Rectangle;
    float Left = 0, Top = 0;
    bool Visible = false;
    Colour BorderColor = OverlayColour;

    float Width() const { return width_; }
    float Height() const { return height_; }
    // A shape cannot be turned inside out: negative sizes are refused.
    bool SetWidth(float w);
    bool SetHeight(float h);

    bool operator==(const ShapeOverlay&) const = default;

private:
    float width_ = 0, height_ = 0;
};

// A figure in whole pixels: the box (l, t)-(r, b), both corners included, with corners rounded
// by an ew x eh ellipse (0 x 0 for a plain box; the full size for an ellipse).
struct Figure {
    int l = 0, t = 0, r = 0, b = 0;
    int ew = 0, eh = 0;
    QRect Bounds() const { return QRect(QPoint(l, t), QPoint(r, b)); }
};

// The figure the shape overlay shows; a commit draws this same figure.
Figure FigureOf(const ShapeOverlay& shape);

// The segment the line overlay shows, in whole pixels.
QLine SegmentOf(const LineOverlay& line);
