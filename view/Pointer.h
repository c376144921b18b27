#pragma once

#include <QPointF>
#include <Qt>

#include <cstdint>

class QMouseEvent;

// What the program's controls take from Qt's pointer events.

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
