#include "view/KeyboardPointer.h"

#include "view/Canvas.h"
#include "view/Pointer.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Where an arrow key moves the pointer, a pixel at a time; nowhere for other keys.
std::optional<QPoint> Direction(int key)
{
    switch (key) {
    case Qt::Key_Left: return QPoint(-1, 0);
    case Qt::Key_Right: return QPoint(1, 0);
    case Qt::Key_Up: return QPoint(0, -1);
    case Qt::Key_Down: return QPoint(0, 1);
    default: return std::nullopt;
    }
}

QPoint Within(QPoint p, QSize size)
{
    return QPoint(std::clamp(p.x(), 0, std::max(size.width() - 1, 0)),
                  std::clamp(p.y(), 0, std::max(size.height() - 1, 0)));
}

} // namespace

KeyboardPointer::KeyboardPointer(Canvas& canvas) : canvas_(canvas), mark_(canvas)
{
    canvas.installEventFilter(this);
    tellPeriod_.setSingleShot(true);
    tellPeriod_.setInterval(TellPeriodMs);
    connect(&tellPeriod_, &QTimer::timeout, this, &KeyboardPointer::TellPeriodEnded);
}

QPoint KeyboardPointer::Position() const
{
    const QSize size = canvas_.surface().Size();
    return Within(position_.value_or(QPoint(size.width() / 2, size.height() / 2)), size);
}

void KeyboardPointer::Place()
{
    mark_.Place(canvas_.View().ToWidget(QRect(Position(), QSize(1, 1)), canvas_.devicePixelRatioF()));
}

bool KeyboardPointer::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPress(*static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        MouseOnCanvas(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove: {
        // A move made up by the toolkit where the mouse already was is no use of the mouse.
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        mouseMoved_ = mouseMoved_ || at != mouseAt_;
        mouseAt_ = at;
        break;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason) {
            keyboardInUse_ = true;
            mouseMoved_ = false;
        }
        UpdateShown();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        LetGo();
        UpdateShown();
        break;
    case QEvent::Resize:
        mark_.Fit();
        Place();
        break;
    default:
        break;
    }
    return false;
}

bool KeyboardPointer::KeyPress(const QKeyEvent& event)
{
    const int key = event.key();
    const std::optional<QPoint> direction = Direction(key);
    const bool button = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Escape and Tab are the canvas's only while its button is down; else they go on.
    const bool held = pressed_ && (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab);
    if (!direction && !button && !held)
        return false;
    // While the mouse holds a button here its drag goes on alone.
    if (mouseButtons_ != 0)
        return true;
    keyboardInUse_ = true;
    mouseMoved_ = false;
    UpdateShown();
    const std::int16_t shift = ShiftCode(event.modifiers());
    if (direction)
        MoveBy(*direction * (event.modifiers() & Qt::ShiftModifier ? 10 : 1), shift);
    else if (event.isAutoRepeat())
        return true;
    else if (key == Qt::Key_Space)
        pressed_ ? Release(shift, Position()) : Press(shift);
    else if (button) {
        if (!pressed_)
            Press(shift);
        Release(shift, Position());
    } else if (key == Qt::Key_Escape) {
        emit Withdrawn();
        position_ = start_;
        Follow();
        Release(shift, start_);
    }
    return true;
}

void KeyboardPointer::MouseOnCanvas(const QMouseEvent& event)
{
    mouseButtons_ = ButtonCode(event.buttons());
    if (event.type() == QEvent::MouseButtonRelease)
        return;
    // The mouse is in use: the keyboard carries on from its press, and shows once used again.
    LetGo();
    const QPointF p = canvas_.View().ToCanvas(PointerPosition(event), canvas_.devicePixelRatioF());
    if (std::isfinite(p.x()) && std::isfinite(p.y()))
        position_ = Within(QPoint(int(std::clamp(std::floor(p.x() + 0.5), -1.0, 1e6)),
                                  int(std::clamp(std::floor(p.y() + 0.5), -1.0, 1e6))),
                           canvas_.surface().Size());
    keyboardInUse_ = false;
    UpdateShown();
    Place();
}

void KeyboardPointer::MoveBy(QPoint step, std::int16_t shift)
{
    const QPoint from = Position();
    const QPoint to = Within(from + step, canvas_.surface().Size());
    position_ = to;
    if (to == from)
        return;
    Follow();
    emit canvas_.MouseMove(pressed_ ? 1 : 0, shift, float(to.x()), float(to.y()));
    Tell();
}

void KeyboardPointer::Press(std::int16_t shift)
{
    start_ = Position();
    position_ = start_;
    pressed_ = true;
    Follow();
    // A press of the mouse anywhere lets go of the keyboard's button first.
    QCoreApplication::instance()->installEventFilter(&mouseWatch_);
    emit canvas_.MouseDown(1, shift, float(start_.x()), float(start_.y()));
    Tell();
}

void KeyboardPointer::Release(std::int16_t shift, QPoint at)
{
    pressed_ = false;
    QCoreApplication::instance()->removeEventFilter(&mouseWatch_);
    emit canvas_.MouseUp(1, shift, float(at.x()), float(at.y()));
    Tell();
}

void KeyboardPointer::LetGo()
{
    if (pressed_)
        Release(ShiftCode(QGuiApplication::keyboardModifiers()), Position());
}

void KeyboardPointer::Follow()
{
    emit Reached(Position());
    Place();
}

bool KeyboardPointer::MouseWatch::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        owner_.LetGo();
    return false;
}

void KeyboardPointer::UpdateShown()
{
    const bool shown = keyboardInUse_ && canvas_.hasFocus();
    if (shown && !mark_.Shown())
        Place();
    mark_.Show(shown);
}

void KeyboardPointer::Tell()
{
    // Once the keyboard has gone, what the canvas shows is no news to a reader.
    if (!canvas_.hasFocus())
        return;
    if (tellPeriod_.isActive()) {
        tellWaiting_ = true;
        return;
    }
    emit Described();
    tellPeriod_.start();
}

void KeyboardPointer::TellPeriodEnded()
{
    if (!std::exchange(tellWaiting_, false) || !canvas_.hasFocus())
        return;
    emit Described();
    tellPeriod_.start();
}
