#include "Closing.h"

#include "Drawing.h"

using namespace Drawing;
namespace Map = WindowMap;

namespace {

const ShapeDrag& Oval()
{
    for (const ShapeDrag& drag : Shapes)
        if (drag.button == Map::Oval)
            return drag;
    return Shapes.front();
}

} // namespace

QString DrawBeforeClosing(Session& session)
{
    const ShapeDrag& oval = Oval();
    const QPoint inside = (oval.from + oval.to) / 2;
    const auto failed = [&session](const QString& step) { return step + ": " + session.error(); };
    if (!session.Choose(Map::Draw) || !session.Stroke(BlackStroke.path, Black))
        return failed("the stroke");
    if (!session.Choose(oval.button) || !session.Press({oval.from, oval.to}) || !session.Release())
        return failed("the oval");
    const QString drawn = session.WaitForScreen(oval.drawn);
    if (!drawn.isEmpty())
        return "the oval: " + drawn;
    if (!session.PickColour(Map::Yellow))
        return failed("the palette");
    if (!session.Choose(Map::Fill) || !session.ClickCanvas(inside))
        return failed("the fill");
    const QString filled = session.WaitForScreen({{inside, Yellow}});
    return filled.isEmpty() ? QString() : "the fill: " + filled;
}
