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
    const QRect shown = view_.ToWidget(QRect(QPoint(), surface_.Size()));
    resize(QSize(shown.right() + 1, shown.bottom() + 1));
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
    clip_ = view_.ToCanvas(rect()) & QRect(QPoint(), surface_.Size());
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
    update(view_.ToWidget(changes));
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
            TraceOutline(now, clip_, traced.runs);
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
    if (view_.IsIdentity())
        paint_.Paint(painter, surface_.Buffer(), event->region(), {line, shape});
    else
        PaintThroughView(painter, event->region(), {line, shape});
    // Painted ahead of the frame, the part is painted again at its end, from the overlays then.
    if (line_ != lines_.shown.overlay || shape_ != shapes_.shown.overlay)
        dirty_ += view_.ToCanvas(event->region()) & clip_;
}

void Canvas::PaintThroughView(QPainter& painter, const QRegion& region,
                              std::initializer_list<OverlayPaint::Layer> layers)
{
    const QRect canvas(QPoint(), surface_.Size());
    for (const QRect& r : region - view_.ToWidget(canvas))
        painter.fillRect(r, palette().window());
    // Qt need not clip a paint to the region it asks for, so nothing is painted past it: a
    // rectangle of whole canvas pixels is painted as at the identity, one whose edge cuts
    // canvas pixels in a clip of its own.
    const QTransform toCanvas = QTransform::fromTranslate(view_.origin.x(), view_.origin.y())
                                    .scale(view_.scale, view_.scale);
    QRegion whole, cut;
    for (const QRect& r : region)
        (view_.ToWidget(view_.ToCanvas(r)) == r ? whole : cut) += r;
    painter.setTransform(toCanvas);
    paint_.Paint(painter, surface_.Buffer(), view_.ToCanvas(whole) & canvas, layers);
    std::vector<QRect> pieces;
    for (const QRect& r : cut) {
        const QRect pixels = view_.ToCanvas(r) & canvas;
        if (pixels.isEmpty())
            continue;
        painter.resetTransform();
        painter.setClipRect(r);
        painter.setTransform(toCanvas);
        painter.drawImage(pixels, surface_.Buffer(), pixels);
        for (const OverlayPaint::Layer& layer : layers) {
            Inside(*layer.runs, pixels, pieces);
            for (const QRect& piece : pieces)
                painter.fillRect(piece, ToQColor(layer.colour));
        }
    }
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

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (const std::int16_t button = ButtonCode(event->button()))
        Emit(&Canvas::MouseUp, button, event);
    else
        QWidget::mouseReleaseEvent(event);
}
