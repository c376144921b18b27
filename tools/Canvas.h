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

    // Resizes the widget and its image together; false, with both as they were, when the image
    // cannot grow that far.
    bool SetCanvasSize(QSize size);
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
    // Emits one of the three signals for a Qt event, in pixel coordinates.
    void Emit(void (Canvas::*signal)(std::int16_t, std::int16_t, float, float),
              std::int16_t button, const QMouseEvent* event);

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
// A mouse event's position in its widget to a fraction of a pixel. Qt Widgets rounds the
// position it hands a widget to whole logical pixels, which above scale 1 names the neighbour of
// the pixel under the pointer half the time; the scene position still has the fraction.
QPointF PointerPosition(const QMouseEvent& event);
