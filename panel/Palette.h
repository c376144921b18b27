#pragma once

#include "surface/Surface.h"

#include <QWidget>

#include <cstdint>

// The palette control: a picture box measured in twips that start-up paints the colour cells
// into. Presses arrive as MouseDown with X and Y in its twips.
class Palette : public QWidget {
    Q_OBJECT

public:
    Palette(double twipsPerPixel, QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    void SetHeight(int pixels);
    void Refresh();

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Surface surface_;
};
