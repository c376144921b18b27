#include "panel/CanvasAccessible.h"

#include "panel/PaletteCells.h"
#include "view/Canvas.h"

CanvasAccessible::CanvasAccessible(Canvas* canvas) : QAccessibleWidget(canvas, QAccessible::Canvas) {}

QString CanvasAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return PointerDescription(*static_cast<const Canvas*>(widget()));
    return QAccessibleWidget::text(t);
}

QString PointerDescription(const Canvas& canvas)
{
    const QPoint p = canvas.Keys().Position();
    QString colour = ColourName(canvas.surface().Point(p.x(), p.y()));
    // Said within the sentence, the name starts small.
    if (!colour.isEmpty())
        colour[0] = colour[0].toLower();
    return QStringLiteral("x %1, y %2, %3").arg(p.x()).arg(p.y()).arg(colour);
}
