#pragma once

#include <QWidget>

#include <array>

class QAbstractButton;

// Toolbar1: fourteen buttons in index order, two to a row. Save and Open spring back; the ten
// tools stay pressed; buttons 3 and 10 are separators, drawn as thin rules between the groups.
class Toolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int ButtonCount = 14;
    static constexpr int ButtonWidth = 23;
    static constexpr int ButtonHeight = 22;
    // The two buttons that are no tools.
    static constexpr int SaveButton = 1;
    static constexpr int LoadButton = 2;

    explicit Toolbar(QWidget* parent = nullptr);

    // Button states by 1-based index: 1 pressed, 0 not.
    int Value(int index) const;
    bool SetValue(int index, int value);
    static bool IsSeparator(int index) { return index == 3 || index == 10; }
    static bool IsTwoState(int index) { return index > 2 && !IsSeparator(index); }
    // The button widget of an index, none for separators.
    QAbstractButton* Button(int index) const;

    // The tooltip text of each button, empty for separators, and its name for screen readers.
    static QString TooltipText(int index);
    static QString AccessibleName(int index);

signals:
    // A click on a button, after a two-state button has flipped its state.
    void ButtonClick(int index);

private:
    std::array<QWidget*, ButtonCount> buttons_{};
    std::array<int, ButtonCount> separatorValues_{};
};
