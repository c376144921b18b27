#include "view/ScrollBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// A rectangle's one-pixel frame, as four fills: long lines drawn as lines cost far more.
void Frame(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

} // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QColor face = palette().color(QPalette::Button);
    const QColor edge = palette().color(QPalette::Mid);
    painter.fillRect(rect(), face.darker(106));
    const bool horizontal = orientation() == Qt::Horizontal;
    const auto part = [&](QStyle::SubControl control, const QRect& r) {
        const bool pressed = (option.activeSubControls & control) && (option.state & QStyle::State_Sunken);
        painter.fillRect(r, pressed ? face.darker(115) : face);
        Frame(painter, r, edge);
    };
    const struct {
        QStyle::SubControl control;
        QStyle::PrimitiveElement arrow;
    } buttons[] = {
        {QStyle::SC_ScrollBarSubLine, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp},
        {QStyle::SC_ScrollBarAddLine, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown},
    };
    for (const auto& [control, arrow] : buttons) {
        const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
        if (r.isEmpty())
            continue;
        part(control, r);
        QStyleOption glyph;
        glyph.initFrom(this);
        glyph.rect = r.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(arrow, &glyph, &painter, this);
    }
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (!slider.isEmpty())
        part(QStyle::SC_ScrollBarSlider, slider);
}
