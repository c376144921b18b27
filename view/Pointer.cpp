#include "view/Pointer.h"

#include <QMouseEvent>

#include <cmath>

std::int16_t ButtonCode(Qt::MouseButtons buttons)
{
    return std::int16_t((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
                        | (buttons & Qt::MiddleButton ? 4 : 0));
}

std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return std::int16_t((modifiers & Qt::ShiftModifier ? 1 : 0)
                        | (modifiers & Qt::ControlModifier ? 2 : 0)
                        | (modifiers & Qt::AltModifier ? 4 : 0));
}

QPointF PixelCoordinates(QPointF position, qreal devicePixelRatio)
{
    const qreal shift = 0.5 / devicePixelRatio - 0.5;
    return position + QPointF(shift, shift);
}

QPointF PointerPosition(const QMouseEvent& event)
{
    // Rounded as Qt rounds, halves up, in floating point: any position, however far, fits.
    const auto rounded = [](QPointF p) {
        return QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5));
    };
    const QPointF local = event.position();
    // A position with a fraction of its own was not rounded.
    if (local != rounded(local))
        return local;
    const QPointF fraction = event.scenePosition() - rounded(event.scenePosition());
    if (!std::isfinite(fraction.x()) || !std::isfinite(fraction.y()))
        return local;
    return local + fraction;
}
