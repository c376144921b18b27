#include "view/Canvas.h"

#include "view/Outline.h"
#include "view/Pointer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <utility>

RepaintCosts RepaintCostsOn(QStringView platform)
{
    return platform == u"offscreen" || platform == u"minimal" ? InMemoryCosts : XServerCosts;
}

Canvas::Canvas(Surface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface), costs_(RepaintCostsOn(QGuiApplication::platformName())),
      cover_(costs_)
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

void Canvas::FitSurface()
{
    resize(surface_.Size());
    // What was drawn before the resize still has to reach the screen.
    Refresh();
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
    return !dirty_.isEmpty() || line_ != lines_.shown.overlay || shape_ != shapes_.shown.overlay
           || lines_.shown.clip != rect() || shapes_.shown.clip != rect();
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
    changes += Retrace(lines_, line_);
    changes += Retrace(shapes_, shape_);
    return changes;
}

namespace {

Colour ColourOf(const LineOverlay&) { return OverlayColour; }
Colour ColourOf(const ShapeOverlay& shape) { return shape.BorderColor; }

} // namespace

template <typename Overlay>
const Runs& Canvas::RunsOf(Outlines<Overlay>& outlines, const Overlay& now)
{
    if (outlines.shown.overlay == now && outlines.shown.clip == rect())
        return outlines.shown.runs;
    Traced<Overlay>& traced = outlines.other;
    if (traced.overlay != now || traced.clip != rect()) {
        traced.overlay = now;
        traced.clip = rect();
        if (now.Visible)
            TraceOutline(now, rect(), traced.runs);
        else
            traced.runs.clear();
    }
    return traced.runs;
}

template <typename Overlay>
QRegion Canvas::Retrace(Outlines<Overlay>& outlines, const Overlay& now)
{
    if (outlines.shown.overlay == now && outlines.shown.clip == rect())
        return {};
    const Runs& next = RunsOf(outlines, now);
    const Runs& shown = outlines.shown.runs;
    // A new colour repaints every pixel of both outlines; else only those in one of them.
    QRegion changes;
    if (ColourOf(outlines.shown.overlay) == ColourOf(now)) {
        changes = CoverOfDifference(shown, next, cover_);
    } else {
        changes = Cover(shown, costs_) + Cover(next, costs_);
    }
    std::swap(outlines.shown, outlines.other);
    return changes;
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The overlays only where asked, the shape over the line.
    paint_.Paint(painter, surface_.Buffer(), event->region(),
                 {{&RunsOf(lines_, line_), OverlayColour}, {&RunsOf(shapes_, shape_), shape_.BorderColor}});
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
