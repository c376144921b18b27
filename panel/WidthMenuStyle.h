#pragma once

#include <QProxyStyle>

// The line-width menu's items: the chosen width's check mark, the sample line and the caption, each
// in a column of its own, since styles such as Fusion show an item's icon in place of its mark.
class WidthMenuStyle final : public QProxyStyle {
public:
    // Lives as long as its owner, normally the menu it is set on.
    explicit WidthMenuStyle(QObject* owner);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};
