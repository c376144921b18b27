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

bool Canvas::SetCanvasSize(QSize size)
{
    const bool resized = surface_.Resize(size);
    resize(surface_.Size());
    // What was drawn before the resize still has to reach the screen.
    Refresh();
    return resized;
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

void Canvas::Emit(void (Canvas::*signal)(std::int16_t, std::int16_t, float, float),
                  std::int16_t button, const QMouseEvent* event)
{
    const QPointF p = PixelCoordinates(PointerPosition(*event), devicePixelRatioF());
    emit(this->*signal)(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Buttons beyond the three the program knows are left to Qt.
    if (const std::int16_t button = ButtonCode(event->button()))
        Emit(&Canvas::MouseDown, button, event);
    else
        QWidget::mousePressEvent(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    Emit(&Canvas::MouseMove, ButtonCode(event->buttons()), event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (const std::int16_t button = ButtonCode(event->button()))
        Emit(&Canvas::MouseUp, button, event);
    else
        QWidget::mouseReleaseEvent(event);
}
