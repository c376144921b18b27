#include "panel/icons/IconStyle.h"
#include "panel/icons/ToolIconArt.h"

#include <QPainter>

using namespace IconColour;

namespace {

// The frame every shape tool's picture fills.
constexpr QRectF ShapeFrame(1.5, 3.5, 13, 9);

} // namespace

void Art::Line(QPainter& p, const IconStyle& s)
{
    QPainterPath line({2.5, 13.5});
    line.lineTo(13.5, 2.5);
    s.Draw(p, ThickLine(line, 2), Blue);
}

void Art::Rectangle(QPainter& p, const IconStyle& s)
{
    s.Draw(p, RoundedBox(ShapeFrame, 0), Blue);
}

void Art::Ellipse(QPainter& p, const IconStyle& s)
{
    QPainterPath ellipse;
    ellipse.addEllipse(ShapeFrame);
    s.Draw(p, ellipse, Blue);
}

void Art::RoundedRectangle(QPainter& p, const IconStyle& s)
{
    s.Draw(p, RoundedBox(ShapeFrame, 3.5), Blue);
}
