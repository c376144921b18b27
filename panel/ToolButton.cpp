#include "panel/ToolButton.h"

#include "panel/Contrast.h"

#include <QKeyEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

void ToolButton::paintEvent(QPaintEvent* event)
{
    const bool chosen = isChecked();
    if (!chosen && !hasFocus())
        return QToolButton::paintEvent(event);
    const StateColours colours = StateColours::For(palette());
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style's own focus frame would sit on the icon; the ring below stands for it.
    option.state &= ~QStyle::State_HasFocus;
    if (chosen) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.pressed);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
        painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    } else {
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(colours.focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ToolButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter)
        return QToolButton::keyPressEvent(event);
    if (!event->isAutoRepeat())
        click();
}

StripRule::StripRule(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}
