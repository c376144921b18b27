#include "panel/PressArea.h"

#include "panel/Contrast.h"
#include "view/Pointer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PressArea::PressArea(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }

QPoint PressArea::KeyPoint() const
{
    QRect shown;
    if (const QWidget* container = parentWidget())
        for (const QWidget* sibling : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != this && sibling->testAttribute(Qt::WA_TransparentForMouseEvents)
                && sibling->geometry().intersects(geometry()))
                shown |= sibling->geometry();
    return (shown.isEmpty() ? geometry() : shown).center() - pos();
}

void PressArea::Activate()
{
    const QPoint p = KeyPoint();
    emit MouseDown(1, 0, float(p.x()), float(p.y()));
    emit Click();
}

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

void PressArea::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat())
        Activate();
}

void PressArea::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(StateColours::For(palette()).focus);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
