#include "panel/PaletteAccessible.h"

#include "panel/Palette.h"
#include "panel/PaletteCells.h"

PaletteAccessible::PaletteAccessible(Palette* palette) : QAccessibleWidget(palette, QAccessible::List) {}

PaletteAccessible::~PaletteAccessible()
{
    for (const QAccessible::Id id : cells_)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

Palette* PaletteAccessible::palette() const { return static_cast<Palette*>(widget()); }

int PaletteAccessible::childCount() const { return PaletteCells::Count; }

QAccessibleInterface* PaletteAccessible::child(int index) const
{
    if (index < 0 || index >= PaletteCells::Count)
        return nullptr;
    QAccessible::Id& id = cells_[std::size_t(index)];
    // Made once and kept, so that a screen reader finds the same item each time it asks.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new PaletteCellAccessible(palette(), index));
    return QAccessible::accessibleInterface(id);
}

int PaletteAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < PaletteCells::Count; ++i)
        if (cells_[std::size_t(i)] && QAccessible::accessibleInterface(cells_[std::size_t(i)]) == child)
            return i;
    return -1;
}

QAccessibleInterface* PaletteAccessible::childAt(int x, int y) const
{
    const QPoint local = palette()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < PaletteCells::Count; ++i)
        if (palette()->CellRect(i).contains(local))
            return child(i);
    return nullptr;
}

QAccessibleInterface* PaletteAccessible::focusChild() const
{
    return palette()->hasFocus() ? child(palette()->FocusCell()) : nullptr;
}

QWindow* PaletteCellAccessible::window() const
{
    return palette_ ? palette_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PaletteCellAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(palette_.data());
}

QString PaletteCellAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? PaletteCells::Name(cell_) : QString();
}

QRect PaletteCellAccessible::rect() const
{
    if (!palette_)
        return {};
    const QRect r = palette_->CellRect(cell_);
    return QRect(palette_->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State PaletteCellAccessible::state() const
{
    QAccessible::State s;
    if (!palette_) {
        s.invalid = true;
        return s;
    }
    s.focusable = true;
    s.focused = palette_->hasFocus() && palette_->FocusCell() == cell_;
    s.selectable = true;
    s.selected = palette_->ChosenCell() == cell_;
    s.invisible = !palette_->isVisible();
    return s;
}

void* PaletteCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList PaletteCellAccessible::actionNames() const
{
    return {pressAction(), setFocusAction()};
}

void PaletteCellAccessible::doAction(const QString& actionName)
{
    if (!palette_)
        return;
    if (actionName == pressAction()) {
        palette_->SetFocusCell(cell_);
        palette_->PressCell(cell_);
    } else if (actionName == setFocusAction()) {
        palette_->setFocus(Qt::OtherFocusReason);
        palette_->SetFocusCell(cell_);
    }
}

QStringList PaletteCellAccessible::keyBindingsForAction(const QString& actionName) const
{
    return actionName == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
}
