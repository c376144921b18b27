#include "panel/WidthMenuStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// An item's columns, in logical pixels.
constexpr int Margin = 4;      // before the mark
constexpr int MarkSide = 14;   // the check mark's box, as big as a check box in a menu
constexpr int LineGap = 6;     // between the mark and the sample line
constexpr int CaptionGap = 8;  // between the sample line and the caption
constexpr int EndMargin = 12;  // after the caption

struct Columns {
    QRect mark, line, caption;
};

Columns Lay(const QStyleOptionMenuItem& item, int lineSide)
{
    const QRect& row = item.rect;
    const QRect mark(row.left() + Margin, row.top() + (row.height() - MarkSide) / 2, MarkSide, MarkSide);
    const QRect line(mark.right() + 1 + LineGap, row.top() + (row.height() - lineSide) / 2, lineSide,
                     lineSide);
    const QRect caption(QPoint(line.right() + 1 + CaptionGap, row.top()),
                        QPoint(row.right() - EndMargin, row.bottom()));
    const auto mirrored = [&](const QRect& r) { return QStyle::visualRect(item.direction, row, r); };
    return {mirrored(mark), mirrored(line), mirrored(caption)};
}

bool IsPlainItem(const QStyleOptionMenuItem* item)
{
    return item && item->menuItemType == QStyleOptionMenuItem::Normal;
}

// A bold tick across most of its box, in the caption's colour so it contrasts as the text does.
void DrawMark(QPainter& painter, const QRectF& box, const QColor& ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, box.width() / 6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const auto at = [&box](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    painter.drawPolyline(QPolygonF{at(0.12, 0.55), at(0.4, 0.82), at(0.88, 0.2)});
    painter.restore();
}

} // namespace

WidthMenuStyle::WidthMenuStyle(QObject* owner) : QProxyStyle(QApplication::style()->name())
{
    setParent(owner);
}

void WidthMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !IsPlainItem(item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style under this one draws the row alone: its background and any highlight.
    QStyleOptionMenuItem row = *item;
    row.text.clear();
    row.icon = QIcon();
    row.checkType = QStyleOptionMenuItem::NotCheckable;
    row.checked = false;
    QProxyStyle::drawControl(element, &row, painter, widget);

    const bool enabled = item->state & State_Enabled;
    const bool highlighted = enabled && (item->state & State_Selected);
    const QPalette::ColorRole ink = highlighted ? QPalette::HighlightedText : QPalette::Text;
    const QPalette::ColorGroup group = enabled ? item->palette.currentColorGroup() : QPalette::Disabled;
    const Columns at = Lay(*item, proxy()->pixelMetric(PM_SmallIconSize, option, widget));
    if (item->checked)
        DrawMark(*painter, at.mark, item->palette.color(group, ink));
    item->icon.paint(painter, at.line, Qt::AlignCenter,
                     !enabled ? QIcon::Disabled : highlighted ? QIcon::Active : QIcon::Normal);
    const int mnemonic = proxy()->styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic
                                                                                 : Qt::TextHideMnemonic;
    painter->save();
    painter->setFont(item->font);
    proxy()->drawItemText(painter, at.caption,
                          int(visualAlignment(item->direction, Qt::AlignLeft | Qt::AlignVCenter)) |
                              Qt::TextSingleLine | mnemonic,
                          item->palette, enabled, item->text, ink);
    painter->restore();
}

QSize WidthMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    QSize fits = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !IsPlainItem(item))
        return fits;
    const int lineSide = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
    const int wide = Margin + MarkSide + LineGap + lineSide + CaptionGap +
                     QFontMetrics(item->font).horizontalAdvance(item->text) + EndMargin;
    fits.setWidth(std::max(fits.width(), wide));
    fits.setHeight(std::max({fits.height(), MarkSide + 2 * Margin, lineSide + 2 * Margin}));
    return fits;
}
