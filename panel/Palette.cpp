#include "panel/Palette.h"

#include "tools/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

Palette::Palette(double twipsPerPixel, QWidget* parent)
    : QWidget(parent), surface_(QSize(1, 1), FromQColor(palette().color(QPalette::Window)),
                                twipsPerPixel)
{
    setObjectName("Picture2");
    setAccessibleName("Palette");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Palette::SetHeight(int pixels)
{
    surface_.Resize(QSize(width(), pixels));
    resize(surface_.Size());
    Refresh();
}

void Palette::Refresh()
{
    if (const QRect dirty = surface_.TakeDirty(); !dirty.isEmpty())
        update(dirty);
}

void Palette::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.drawImage(r, surface_.Buffer(), r);
}

void Palette::mousePressEvent(QMouseEvent* event)
{
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0)
        return QWidget::mousePressEvent(event);
    const QPointF p = PixelCoordinates(PointerPosition(*this, *event), devicePixelRatioF())
                      * surface_.Scale();
    emit MouseDown(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}
