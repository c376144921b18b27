#include "tools/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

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

QPointF PointerPosition(const QWidget& widget, const QMouseEvent& event)
{
    const QPointF exact = widget.mapFrom(widget.window(), event.scenePosition());
    const QPointF off = exact - event.position();
    // An event sent straight to the widget may carry a scene position of its own; it keeps the
    // position it was given.
    return std::abs(off.x()) <= 0.5 && std::abs(off.y()) <= 0.5 ? exact : event.position();
}

Canvas::Canvas(QWidget* parent) : QWidget(parent), surface_(QSize(1, 1))
{
    setObjectName("Picture1");
    setAccessibleName("Canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
    // Moves without a button reach the canvas too, and do nothing there.
    setMouseTracking(true);
}

void Canvas::SetCanvasSize(QSize size)
{
    surface_.Resize(size);
    resize(surface_.Size());
    surface_.TakeDirty();
}

void Canvas::Refresh()
{
    if (const QRect dirty = surface_.TakeDirty(); !dirty.isEmpty())
        update(dirty);
    if (onfly2 != shownLine_) {
        if (shownLine_.Visible)
            update(BoundsOf(shownLine_));
        if (onfly2.Visible)
            update(BoundsOf(onfly2));
        shownLine_ = onfly2;
    }
    if (onfly != shownShape_) {
        if (shownShape_.Visible)
            update(FigureOf(shownShape_).Bounds());
        if (onfly.Visible)
            update(FigureOf(onfly).Bounds());
        shownShape_ = onfly;
    }
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& image = surface_.Buffer();
    for (const QRect& r : event->region())
        painter.drawImage(r, image, r);
    const QRect clip = event->rect();
    if (shownLine_.Visible)
        for (const QRect& span : OutlineSpans(shownLine_, clip))
            painter.fillRect(span, ToQColor(OverlayColour));
    if (shownShape_.Visible)
        for (const QRect& span : OutlineSpans(shownShape_, clip))
            painter.fillRect(span, ToQColor(shownShape_.BorderColor));
}

QPointF Canvas::CanvasPosition(const QMouseEvent* event) const
{
    return PixelCoordinates(PointerPosition(*this, *event), devicePixelRatioF());
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0)
        return QWidget::mousePressEvent(event);
    const QPointF p = CanvasPosition(event);
    emit MouseDown(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = CanvasPosition(event);
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), float(p.x()),
                   float(p.y()));
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0)
        return QWidget::mouseReleaseEvent(event);
    const QPointF p = CanvasPosition(event);
    emit MouseUp(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}
