#include "panel/Shape.h"

#include "panel/Accessible.h"

#include <QPainter>

#include <utility>

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setObjectName("Shape1");
    setAccessibleName("Current colour");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool Shape::SetFillColor(Colour c)
{
    if (!IsPlainColour(c))
        return false;
    if (c != fillColor_) {
        const Colour before = std::exchange(fillColor_, c);
        update();
        AnnounceDescription(this);
        emit FillColorChanged(before, c);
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
