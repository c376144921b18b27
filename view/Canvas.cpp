#include "view/Canvas.h"

#include "view/Outline.h"
#include "view/Pointer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>
#include <utility>

RepaintCosts RepaintCostsOn(QStringView platform)
{
    return platform == u"offscreen" || platform == u"minimal" ? InMemoryCosts : XServerCosts;
}

Canvas::Canvas(Surface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface),
      platformCosts_(RepaintCostsOn(QGuiApplication::platformName())), costs_(platformCosts_),
      cover_(costs_)
{
    setObjectName("Picture1");
    setAccessibleName("Canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Tab reaches it too: the keyboard draws on it.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button reach the canvas too, and do nothing there.
    setMouseTracking(true);
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &Canvas::FrameEnded);
}

void Canvas::FitSurface()
{
    if (view_.IsIdentity())
        resize(surface_.Size());
    UpdateClip();
    // What was drawn before the resize still has to reach the screen.
    Refresh();
}

void Canvas::SetView(const ViewTransform& view)
{
    view_ = view;
    costs_ = view_.Price(platformCosts_);
    cover_ = CoverWriter(costs_);
    update();
    FitSurface();
    keys_.Place();
}

void Canvas::UpdateClip()
{
    clip_ = view_.ToCanvas(rect(), devicePixelRatioF()) & QRect(QPoint(), surface_.Size());
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateClip();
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
           || lines_.shown.clip != clip_ || shapes_.shown.clip != clip_;
}

void Canvas::Present()
{
    // A change that moves no pixel starts no frame.
    const QRegion changes = TakeChanges();
    if (changes.isEmpty())
        return;
    // Only what the view shows of the canvas is repainted.
    update(view_.IsIdentity() ? changes : view_.ToWidget(changes & clip_, devicePixelRatioF()));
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
    if (outlines.shown.overlay == now && outlines.shown.clip == clip_)
        return outlines.shown.runs;
    Traced<Overlay>& traced = outlines.other;
    if (traced.overlay != now || traced.clip != clip_) {
        traced.overlay = now;
        traced.clip = clip_;
        if (now.Visible)
            TraceOutline(now, QRect(QPoint(), surface_.Size()), clip_, traced.runs);
        else
            traced.runs.clear();
    }
    return traced.runs;
}

template <typename Overlay>
QRegion Canvas::Retrace(Outlines<Overlay>& outlines, const Overlay& now)
{
    if (outlines.shown.overlay == now && outlines.shown.clip == clip_)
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
    const OverlayPaint::Layer line{&RunsOf(lines_, line_), OverlayColour};
    const OverlayPaint::Layer shape{&RunsOf(shapes_, shape_), shape_.BorderColor};
    if (!view_.IsIdentity())
        magnified_.Paint(painter, size(), surface_.Buffer(), surface_.Size(), view_,
                         event->region(), {line, shape}, palette().window().color().rgb());
    // A canvas whose pixels nothing has touched yet shows its background without laying them
    // down.
    else if (!(surface_.Blank() && line.runs->empty() && shape.runs->empty()
               && OverlayPaint::Fill(painter, event->region(), surface_.Size(), surface_.BackColor())))
        paint_.Paint(painter, surface_.Buffer(), event->region(), {line, shape});
    // Painted ahead of the frame, the part is painted again at its end, from the overlays then.
    if (line_ != lines_.shown.overlay || shape_ != shapes_.shown.overlay)
        dirty_ += view_.ToCanvas(event->region(), devicePixelRatioF()) & clip_;
}

void Canvas::Emit(void (Canvas::*signal)(std::int16_t, std::int16_t, float, float),
                  std::int16_t button, const QMouseEvent* event)
{
    const QPointF p = view_.ToCanvas(PointerPosition(*event), devicePixelRatioF());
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

void Canvas::wheelEvent(QWheelEvent* event)
{
    emit Wheel(event->angleDelta(), event->pixelDelta(), ShiftCode(event->modifiers()),
               event->position());
    event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (const std::int16_t button = ButtonCode(event->button()))
        Emit(&Canvas::MouseUp, button, event);
    else
        QWidget::mouseReleaseEvent(event);
}
