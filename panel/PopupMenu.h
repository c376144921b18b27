#pragma once

#include <QMenu>

// A menu that pops up over the window it belongs to. While it is open, screen readers find it
// among that window's children: a menu of its items, each with its checked state.
class PopupMenu final : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
