#include "panel/Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setObjectName("Shape1");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool Shape::SetFillColor(Colour c)
{
    if (!IsPlainColour(c))
        return false;
    if (c != fillColor_) {
        fillColor_ = c;
        update();
    }
    return true;
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(ToQColor(fillColor_));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
