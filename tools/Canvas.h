#pragma once

#include "surface/Surface.h"
#include "tools/Overlays.h"

#include <QWidget>

#include <cstdint>

// The canvas control: shows its drawing surface with the overlays on top and turns Qt's mouse
// events into MouseDown, MouseMove and MouseUp with (button, shift, X, Y): buttons 1 left,
// 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in canvas pixels.
class Canvas : public QWidget {
    Q_OBJECT

public:
    explicit Canvas(QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    LineOverlay onfly2;
    ShapeOverlay onfly;

    // Resizes the widget and its image together.
    void SetCanvasSize(QSize size);
    // Repaints what changed since the last call: the surface's dirty rectangle and, for each
    // overlay that changed, its old and new bounds.
    void Refresh();

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    void MouseMove(std::int16_t button, std::int16_t shift, float X, float Y);
    void MouseUp(std::int16_t button, std::int16_t shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF CanvasPosition(const QMouseEvent* event) const;

    Surface surface_;
    LineOverlay shownLine_;
    ShapeOverlay shownShape_;
};

// The toolkit's button and modifier codes for Qt's.
std::int16_t ButtonCode(Qt::MouseButtons buttons);
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers);
// Where a pointer position falls in pixel coordinates, whose whole numbers are pixel centres:
// the centre of the device pixel under the pointer, so that rounding finds the pixel it lies
// in at any device pixel ratio.
QPointF PixelCoordinates(QPointF position, qreal devicePixelRatio);
// Where a mouse event's pointer lies in the widget, to the device pixel: the event's position,
// which Qt rounds to whole logical pixels on the way from the window, made exact again from the
// position in the window.
QPointF PointerPosition(const QWidget& widget, const QMouseEvent& event);
