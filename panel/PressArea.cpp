#include "panel/PressArea.h"

#include "tools/Canvas.h"

#include <QMouseEvent>

PressArea::PressArea(QWidget* parent) : QWidget(parent) {}

void PressArea::mousePressEvent(QMouseEvent* event)
{
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0)
        return QWidget::mousePressEvent(event);
    const QPointF p = event->position();
    emit MouseDown(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}

void PressArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}
