#include "panel/MenuAccessible.h"

#include "panel/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWindow>

namespace {

// A menu's text as it shows: a single '&' marks the mnemonic and is not drawn.
QString Shown(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
}

// Made once for each item and kept by Qt for as long as the item lives, so that a screen
// reader finds the same object each time it asks.
QAccessibleInterface* Item(QMenu* menu, QAction* action)
{
    if (!action)
        return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(action);
    if (!iface) {
        iface = new MenuItemAccessible(menu, action);
        QAccessible::registerAccessibleInterface(iface);
    }
    return iface;
}

} // namespace

QList<QMenu*> WindowAccessible::OpenMenus() const
{
    QList<QMenu*> open;
    for (PopupMenu* menu : widget()->findChildren<PopupMenu*>())
        if (menu->isVisible() && menu->parentWidget() && menu->parentWidget()->window() == widget())
            open << menu;
    return open;
}

int WindowAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + int(OpenMenus().size());
}

QAccessibleInterface* WindowAccessible::child(int index) const
{
    const int controls = QAccessibleWidget::childCount();
    if (index < controls)
        return QAccessibleWidget::child(index);
    return QAccessible::queryAccessibleInterface(OpenMenus().value(index - controls));
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (const int control = QAccessibleWidget::indexOfChild(child); control >= 0 || !child)
        return control;
    const QList<QMenu*> menus = OpenMenus();
    for (qsizetype i = 0; i < menus.size(); ++i)
        if (menus[i] == child->object())
            return QAccessibleWidget::childCount() + int(i);
    return -1;
}

MenuAccessible::MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

QMenu* MenuAccessible::menu() const { return static_cast<QMenu*>(widget()); }

QAccessibleInterface* MenuAccessible::parent() const
{
    if (const QWidget* owner = menu()->parentWidget())
        return QAccessible::queryAccessibleInterface(owner->window());
    return QAccessibleWidget::parent();
}

QString MenuAccessible::text(QAccessible::Text t) const
{
    const QString own = QAccessibleWidget::text(t);
    return own.isEmpty() && t == QAccessible::Name ? Shown(menu()->title()) : own;
}

int MenuAccessible::childCount() const { return int(menu()->actions().size()); }

QAccessibleInterface* MenuAccessible::child(int index) const
{
    return Item(menu(), menu()->actions().value(index));
}

int MenuAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* action = child ? qobject_cast<const QAction*>(child->object()) : nullptr;
    return action ? int(menu()->actions().indexOf(action)) : -1;
}

QAccessibleInterface* MenuAccessible::childAt(int x, int y) const
{
    return Item(menu(), menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface* MenuAccessible::focusChild() const
{
    return menu()->isVisible() ? Item(menu(), menu()->activeAction()) : nullptr;
}

QObject* MenuItemAccessible::object() const { return action_; }

QWindow* MenuItemAccessible::window() const { return menu_ ? menu_->windowHandle() : nullptr; }

QAccessibleInterface* MenuItemAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(menu_.data());
}

QString MenuItemAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && action_ ? Shown(action_->text()) : QString();
}

QRect MenuItemAccessible::rect() const
{
    if (!isValid())
        return {};
    return menu_->actionGeometry(action_).translated(menu_->mapToGlobal(QPoint()));
}

QAccessible::Role MenuItemAccessible::role() const
{
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.invisible = !menu_->isVisible() || !action_->isVisible();
    s.disabled = !action_->isEnabled();
    s.focusable = !action_->isSeparator();
    s.focused = menu_->isVisible() && menu_->activeAction() == action_;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
}

void* MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    return action_ && !action_->isSeparator() ? QStringList{pressAction()} : QStringList{};
}

void MenuItemAccessible::doAction(const QString& actionName)
{
    if (!isValid() || actionName != pressAction() || action_->isSeparator() || !action_->isEnabled())
        return;
    // As a click on it: the menu closes, then the item acts.
    const QPointer<QAction> action = action_;
    menu_->hide();
    if (action)
        action->trigger();
}
