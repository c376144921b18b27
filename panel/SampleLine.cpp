#include "panel/SampleLine.h"

#include "panel/Accessible.h"

#include <QPainter>

SampleLine::SampleLine(QPoint from, int toX, QWidget* parent)
    : QWidget(parent), length_(toX - from.x())
{
    setObjectName("Line1");
    setAccessibleName("Current line width");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room for the widest pen around the line, whose centre runs through `from`.
    setGeometry(from.x() - MaxWidth / 2, from.y() - MaxWidth / 2, length_ + MaxWidth + 1,
                MaxWidth + 1);
}

void SampleLine::SetBorderWidth(int width)
{
    if (width == borderWidth_)
        return;
    borderWidth_ = width;
    update();
    AnnounceDescription(this);
}

void SampleLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled as whole pixels, as the canvas's pen would lay the line down.
    const int top = MaxWidth / 2 - borderWidth_ / 2;
    painter.fillRect(MaxWidth / 2, top, length_ + 1, borderWidth_,
                     palette().color(QPalette::WindowText));
}
