#include "app/CanvasAccessible.h"

#include "panel/PaletteCells.h"
#include "view/Canvas.h"

#include <QAccessible>

#include <cmath>

namespace {

QAccessibleInterface* CanvasFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("Canvas"))
        return nullptr;
    auto* canvas = qobject_cast<Canvas*>(object);
    return canvas ? new CanvasAccessible(canvas) : nullptr;
}

} // namespace

void InstallCanvasAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(CanvasFactory);
        return true;
    }();
    (void)installed;
}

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
    const QString where = QStringLiteral("x %1, y %2, %3").arg(p.x()).arg(p.y()).arg(colour);
    // While zoomed the level is said too, so that a zoom step is heard.
    const double scale = canvas.View().scale;
    return scale == 1 ? where : where + QStringLiteral(", zoom %1%").arg(std::lround(scale * 100));
}
