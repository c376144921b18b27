#include "tools/Overlays.h"

#include "surface/Rounding.h"
#include "tools/Main.h"

#include <algorithm>
#include <cmath>

namespace {

int Pixel(double v) { return PixelOf(v).value_or(0); }

// The corner ellipse's size: a quarter of a side, in whole pixels.
int Quarter(double side) { return int(std::clamp(std::floor(0.25 * side), 0.0, double(1 << 24))); }

} // namespace

bool ShapeOverlay::SetWidth(float w)
{
    if (!(w >= 0))
        return false;
    width_ = w;
    return true;
}

bool ShapeOverlay::SetHeight(float h)
{
    if (!(h >= 0))
        return false;
    height_ = h;
    return true;
}

Figure FigureOf(const ShapeOverlay& shape)
{
    const double L = shape.Left, T = shape.Top, W = shape.Width(), H = shape.Height();
    const bool squared = shape.Shape == ShapeOverlay::Square || shape.Shape == ShapeOverlay::Circle
                         || shape.Shape == ShapeOverlay::RoundedSquare;
    Figure f;
    if (squared) {
        // The same sums as a circle of radius s / 2 round the centre of the bounds.
        const double s = SmallerOf(W, H);
        const double cx = L + W / 2, cy = T + H / 2, r = s / 2;
        f = {Pixel(cx - r), Pixel(cy - r), Pixel(cx + r), Pixel(cy + r), 0, 0};
    } else {
        f = {Pixel(L), Pixel(T), Pixel(L + W), Pixel(T + H), 0, 0};
    }
    switch (shape.Shape) {
    case ShapeOverlay::Oval:
    case ShapeOverlay::Circle:
        f.ew = f.r - f.l;
        f.eh = f.b - f.t;
        break;
    case ShapeOverlay::RoundedRectangle:
        f.ew = Quarter(W);
        f.eh = Quarter(H);
        break;
    case ShapeOverlay::RoundedSquare:
        f.ew = f.eh = Quarter(SmallerOf(W, H));
        break;
    default:
        break;
    }
    return f;
}

QLine SegmentOf(const LineOverlay& line)
{
    return QLine(Pixel(line.X1), Pixel(line.Y1), Pixel(line.X2), Pixel(line.Y2));
}
