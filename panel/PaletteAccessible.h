#pragma once

#include <QAccessibleWidget>
#include <QPointer>

#include <array>

class Palette;

// The palette as a list of its 16 colours, each an item that can be pressed.
class PaletteAccessible final : public QAccessibleWidget {
public:
    explicit PaletteAccessible(Palette* palette);
    ~PaletteAccessible() override;

    QAccessible::Role role() const override { return QAccessible::List; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    Palette* palette() const;

private:
    mutable std::array<QAccessible::Id, 16> cells_{};
};

// One colour of the palette.
class PaletteCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaletteCellAccessible(Palette* palette, int cell) : palette_(palette), cell_(cell) {}

    bool isValid() const override { return !palette_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<Palette> palette_;
    int cell_;
};
