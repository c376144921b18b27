#pragma once

#include "surface/Surface.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class Shape;

// The palette control: a picture box measured in twips that start-up paints the colour cells
// into. Presses arrive as MouseDown with X and Y in its twips. On screen each cell has a thin
// frame; the keyboard moves a focus frame over the cells, and Space or Enter presses the cell
// it is on.
class Palette : public QWidget {
    Q_OBJECT

public:
    Palette(double twipsPerPixel, QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    void SetHeight(int pixels);
    void Refresh();

    // The cell the keyboard is on, and the pixels a cell shows in on screen.
    int FocusCell() const { return focusCell_; }
    void SetFocusCell(int cell);
    QRect CellRect(int cell) const;
    // A press of the left button in the middle of a cell.
    void PressCell(int cell);
    // The swatch of the drawing colour, given once: the cell of its colour is the chosen one,
    // and screen readers are told when another becomes it.
    void FollowSwatch(Shape* swatch);
    // The cell of the drawing colour, or -1 when no cell has it.
    int ChosenCell() const;

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PressCell(int cell, std::int16_t shift);
    void ChoiceChanged(Colour before, Colour after);

    Surface surface_;
    int focusCell_ = 0;
    QPointer<Shape> swatch_;
};
