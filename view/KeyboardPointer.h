#pragma once

#include "view/PointerMark.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <optional>

class Canvas;
class QKeyEvent;
class QMouseEvent;

// The canvas's keyboard pointer. While the canvas has the keyboard, the arrow keys move it a
// canvas pixel at a time, ten with Shift, and never off the canvas; Space presses the left
// button there and Space again releases it, Enter presses and releases at once, and Escape
// lets go where the press was. Each press, move and release reaches the canvas's MouseDown,
// MouseMove and MouseUp as the mouse's would over the same pixels, at their centres.
class KeyboardPointer : public QObject {
    Q_OBJECT

public:
    // Watches the canvas's keys, focus and mouse; a member of the canvas, gone before it.
    explicit KeyboardPointer(Canvas& canvas);

    // The canvas pixel it is on: the middle of the canvas, rounded down, until it is used.
    QPoint Position() const;
    // Whether the keyboard's button is down.
    bool Pressed() const { return pressed_; }
    // Whether the cross and the focus frame show: while the canvas has the keyboard, once a key
    // of its own was pressed or Tab brought the focus, and until the mouse presses on it.
    bool Shown() const { return mark_.Shown(); }
    // Whether it is the pointer the user moved last: it shows, and the mouse has not moved over
    // the canvas since its keys were last used.
    bool Latest() const { return Shown() && !mouseMoved_; }

    // Puts the cross back on the pointer's pixel, through the canvas's view as it is now.
    void Place();

    // How long at least lies between two Described signals.
    static constexpr int TellPeriodMs = 250;

signals:
    // Escape lets go where the press was: the gesture is given up, and the release that
    // follows at once must leave what a release after no move would.
    void Withdrawn();
    // The pointer moved, or pressed or let go where it is: at once after a quiet spell, else
    // at most once a TellPeriodMs, the latest last.
    void Described();
    // The pointer went to a pixel, or pressed there: the window brings it into view, before the
    // move or press reaches the canvas's handlers.
    void Reached(QPoint pixel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sees every press of the mouse in the program while the keyboard's button is down.
    class MouseWatch final : public QObject {
    public:
        explicit MouseWatch(KeyboardPointer& owner) : owner_(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        KeyboardPointer& owner_;
    };

    bool KeyPress(const QKeyEvent& event);
    void MouseOnCanvas(const QMouseEvent& event);
    void MoveBy(QPoint step, std::int16_t shift);
    void Press(std::int16_t shift);
    void Release(std::int16_t shift, QPoint at);
    // Lets go where the pointer is, as Space would, when something else takes the keyboard or
    // the mouse presses.
    void LetGo();
    // Brings the pointer's pixel into view, and the cross onto it.
    void Follow();
    void UpdateShown();
    void Tell();
    void TellPeriodEnded();

    Canvas& canvas_;
    std::optional<QPoint> position_; // none until first used
    QPoint start_;                    // where the keyboard's button went down
    bool pressed_ = false;
    bool keyboardInUse_ = false;
    bool mouseMoved_ = false; // over the canvas since the keys were last used
    QPointF mouseAt_;          // where the mouse last moved over the canvas
    std::int16_t mouseButtons_ = 0; // held on the canvas
    PointerMark mark_;
    MouseWatch mouseWatch_{*this};
    QTimer tellPeriod_;
    bool tellWaiting_ = false;
};
