#pragma once

#include "surface/Surface.h"
#include "tools/Overlays.h"
#include "view/KeyboardPointer.h"
#include "view/Magnified.h"
#include "view/OverlayPaint.h"
#include "view/Runs.h"
#include "view/ViewTransform.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>

// The canvas control: shows a document's drawing surface with the overlays on top and turns
// Qt's mouse events into MouseDown, MouseMove and MouseUp with (button, shift, X, Y): buttons
// 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in canvas pixels. Every
// mapping between its own pixels and the canvas's goes through its view transform. At the
// identity it is the canvas's size; through a magnifying view it is the viewport the window
// gives it, and shows the part of the canvas the view puts there.
class Canvas : public QWidget {
    Q_OBJECT

public:
    // Shows the surface, which outlives the control.
    explicit Canvas(Surface& surface, QWidget* parent = nullptr);

    const Surface& surface() const { return surface_; }
    LineOverlay onfly2;
    ShapeOverlay onfly;

    // The surface changed its size: at the identity the control takes the canvas's size, and
    // what was drawn before reaches the screen.
    void FitSurface();
    const ViewTransform& View() const { return view_; }
    // Shows the canvas through another transform, all of it afresh.
    void SetView(const ViewTransform& view);
    // The pointer the arrow keys move while the canvas has the keyboard.
    KeyboardPointer& Keys() { return keys_; }
    const KeyboardPointer& Keys() const { return keys_; }
    // Takes what changed since the last call, the surface's dirty rectangle and the overlays
    // as they are now, to the screen: at once after an idle spell, else at the end of the
    // frame, so that the canvas repaints at most once a frame.
    void Refresh();
    // Ends the frame now: what waits for the screen is painted before this returns. For tests
    // and benchmarks that look at the screen.
    void FlushFrame();

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    void MouseMove(std::int16_t button, std::int16_t shift, float X, float Y);
    void MouseUp(std::int16_t button, std::int16_t shift, float X, float Y);
    // A wheel turned over the control, in Qt's deltas, at a position in the control.
    void Wheel(QPoint angleDelta, QPoint pixelDelta, std::int16_t shift, QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // An overlay with the runs of its outline's pixels on the canvas.
    template <typename Overlay>
    struct Traced {
        Overlay overlay;
        QRect clip;
        Runs runs;
    };
    // An overlay's outline as the screen was last asked to show it, and another traced beside
    // it: the next one, or the one shown before, whose runs are kept for the next trace.
    template <typename Overlay>
    struct Outlines {
        Traced<Overlay> shown, other;
    };

    // The canvas pixels the control shows, which the overlays are traced in.
    void UpdateClip();
    // Emits one of the three signals for a Qt event, in pixel coordinates.
    void Emit(void (Canvas::*signal)(std::int16_t, std::int16_t, float, float),
              std::int16_t button, const QMouseEvent* event);
    // Whether what was collected differs from what the screen was last asked to show.
    bool Waiting() const;
    // Asks Qt to repaint what differs, and starts a frame when anything does.
    void Present();
    void FrameEnded();
    std::chrono::milliseconds FramePeriod() const;
    // The pixels that differ between the screen and what was collected; the screen is taken to
    // show what was collected from here on.
    QRegion TakeChanges();
    // The runs of the overlay as it is now.
    template <typename Overlay>
    const Runs& RunsOf(Outlines<Overlay>& outlines, const Overlay& now);
    // The pixels that differ between the outline shown and the overlay as it is now, which is
    // shown from here on.
    template <typename Overlay>
    QRegion Retrace(Outlines<Overlay>& outlines, const Overlay& now);

    Surface& surface_;
    ViewTransform view_;
    QRect clip_;
    // Collected by Refresh: the canvas pixels drawn since the screen was last asked to show
    // them, and the overlays that the paint draws.
    QRegion dirty_;
    LineOverlay line_;
    ShapeOverlay shape_;
    Outlines<LineOverlay> lines_;
    Outlines<ShapeOverlay> shapes_;
    // What a rectangle of a repaint costs where this canvas is shown, in the control's pixels
    // and, through the view, in the canvas's.
    const RepaintCosts platformCosts_;
    RepaintCosts costs_;
    CoverWriter cover_; // of a retrace's pixels, its room kept for the next
    QTimer frame_;
    OverlayPaint paint_;
    Magnified magnified_; // through any other view than the identity
    KeyboardPointer keys_{*this}; // last: it watches the control's events, and goes first
};

// What a rectangle of a repaint costs on a platform: what an X server spends on it, unless the
// screen is the process's own memory.
RepaintCosts RepaintCostsOn(QStringView platform);
