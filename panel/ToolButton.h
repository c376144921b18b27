#pragma once

#include <QFrame>
#include <QToolButton>

// A button of the tool strip. A chosen tool's button is filled with the theme's highlight, and
// the keyboard focus shows as a ring round the button, both clear against the strip. Enter
// presses it as Space does, like every control of the side panel.
class ToolButton final : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The thin rule between two groups of the strip's buttons.
class StripRule final : public QFrame {
    Q_OBJECT

public:
    explicit StripRule(QWidget* parent);
};
