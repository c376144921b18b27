#pragma once

#include "app/Form1.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

// The pointer as a window system reports it: on whole device pixels of the window, which Qt
// hands on divided by the device pixel ratio.
class DevicePointer {
public:
    explicit DevicePointer(Form1& form)
        : window_(form.windowHandle()), ratio_(window_->devicePixelRatio())
    {
    }

    qreal Ratio() const { return ratio_; }

    void Send(QEvent::Type type, QPoint device, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        const QPointF local = Local(device);
        QMouseEvent event(type, local, local, Global(local), button, held, modifiers);
        QCoreApplication::sendEvent(window_, &event);
    }
    void Press(QPoint device, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        Send(QEvent::MouseButtonPress, device, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void Move(QPoint device, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        Send(QEvent::MouseMove, device, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    // A move with no button held, as the pointer passes over the window.
    void Hover(QPoint device) const { Send(QEvent::MouseMove, device, Qt::NoButton, Qt::NoButton); }
    void Release(QPoint device, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        Send(QEvent::MouseButtonRelease, device, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Press, a move that stays put and release: one dot with the Draw tool.
    void Dab(QPoint device) const
    {
        Press(device);
        Move(device);
        Release(device);
    }
    // A turn of the wheel at a device pixel, in Qt's deltas.
    void Wheel(QPoint device, QPoint angleDelta, Qt::KeyboardModifiers modifiers,
               QPoint pixelDelta = QPoint()) const
    {
        const QPointF local = Local(device);
        QWheelEvent event(local, Global(local), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_, &event);
    }

private:
    QPointF Local(QPoint device) const { return QPointF(device.x() / ratio_, device.y() / ratio_); }
    QPointF Global(QPointF local) const { return QPointF(window_->position()) + local; }

    QWindow* window_;
    qreal ratio_;
};
