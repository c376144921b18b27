#pragma once

#include "core/Swatch.h"

#include <QWidget>

// Shape1, the swatch: a solid-filled rectangle showing the drawing colour. Like every shape it
// takes no pointer events; the press area over it does.
class Shape : public QWidget, public Swatch {
    Q_OBJECT

public:
    explicit Shape(QWidget* parent = nullptr);

    Colour FillColor() const override { return fillColor_; }
    bool SetFillColor(Colour c) override;

signals:
    void FillColorChanged(Colour before, Colour after);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour fillColor_ = Black;
};
