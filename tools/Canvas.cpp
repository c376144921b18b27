#include "tools/Canvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <utility>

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
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &Canvas::FrameEnded);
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
    dirty_ += surface_.TakeDirty();
    line_ = onfly2;
    shape_ = onfly;
    // Within a frame the changes wait for its end.
    if (Waiting() && !frame_.isActive())
        Present();
}

void Canvas::FlushFrame()
{
    Present();
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

bool Canvas::Waiting() const
{
    return !dirty_.isEmpty() || line_ != shownLine_.overlay || shape_ != shownShape_.overlay
           || shownLine_.clip != rect() || shownShape_.clip != rect();
}

void Canvas::Present()
{
    // A change that moves no pixel starts no frame.
    const QRegion changes = TakeChanges();
    if (changes.isEmpty())
        return;
    update(changes);
    frame_.start(FramePeriod());
}

void Canvas::FrameEnded()
{
    // Nothing came during the frame: the next change goes to the screen at once.
    if (Waiting())
        Present();
}

std::chrono::milliseconds Canvas::FramePeriod() const
{
    const QScreen* shown = screen();
    const qreal hertz = shown ? shown->refreshRate() : 0;
    return std::chrono::milliseconds(int(std::ceil(1000 / (hertz >= 1 ? hertz : 60.0))));
}

QRegion Canvas::TakeChanges()
{
    QRegion changes = std::exchange(dirty_, QRegion());
    changes += Retrace(shownLine_, tracedLine_, line_);
    changes += Retrace(shownShape_, tracedShape_, shape_);
    return changes;
}

namespace {

Runs RunsOf(const LineOverlay& line, const QRect& clip)
{
    return line.Visible ? OutlineRuns(line, clip) : Runs();
}

Runs RunsOf(const ShapeOverlay& shape, const QRect& clip)
{
    return shape.Visible ? OutlineRuns(shape, clip) : Runs();
}

Colour ColourOf(const LineOverlay&) { return OverlayColour; }
Colour ColourOf(const ShapeOverlay& shape) { return shape.BorderColor; }

} // namespace

template <typename Overlay>
const Canvas::Traced<Overlay>& Canvas::Trace(Traced<Overlay>& cache, const Overlay& overlay)
{
    if (cache.overlay != overlay || cache.clip != rect())
        cache = {overlay, rect(), std::make_shared<const Runs>(RunsOf(overlay, rect()))};
    return cache;
}

template <typename Overlay>
QRegion Canvas::Retrace(Traced<Overlay>& shown, Traced<Overlay>& cache, const Overlay& now)
{
    if (shown.overlay == now && shown.clip == rect())
        return {};
    const Traced<Overlay>& next = Trace(cache, now);
    // A new colour repaints every pixel of both outlines; else only those in one of them.
    const QRegion changes = ColourOf(shown.overlay) == ColourOf(now)
                                ? Cover(Difference(*shown.runs, *next.runs))
                                : Cover(*shown.runs) + Cover(*next.runs);
    shown = next;
    return changes;
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The overlays only where asked, the shape over the line.
    paint_.Paint(painter, surface_.Buffer(), event->region(),
                 {{Trace(tracedLine_, line_).runs.get(), OverlayColour},
                  {Trace(tracedShape_, shape_).runs.get(), shape_.BorderColor}});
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
