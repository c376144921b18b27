#pragma once

#include "DevicePointer.h"
#include "FormFixture.h"

#include <QScrollBar>

#include <cmath>

// Shorthands for a window whose canvas is zoomed.
namespace zoomed {

// Zooms with the zoom keys' command until the canvas shows at the level.
inline void ZoomTo(const FormFixture& f, int level)
{
    for (int i = 0; i < 20 && f.form->Zoom() < level; ++i)
        f.form->ZoomKey(1);
    for (int i = 0; i < 20 && f.form->Zoom() > level; ++i)
        f.form->ZoomKey(-1);
    QCOMPARE(f.form->Zoom(), level);
}

// Scrolls with the scroll bars to show the zoomed canvas from `offset` logical pixels on.
inline void ScrollTo(const FormFixture& f, QPoint offset)
{
    f.form->ui().HScroll1->setValue(offset.x());
    f.form->ui().VScroll1->setValue(offset.y());
}

inline QPoint Offset(const FormFixture& f)
{
    return QPoint(f.form->ui().HScroll1->value(), f.form->ui().VScroll1->value());
}

// The canvas pixel under a device pixel of the window, as the tools are told it, rounded.
inline QPoint PixelUnder(const FormFixture& f, QPoint device)
{
    const qreal ratio = f.form->devicePixelRatioF();
    const QPointF p = f.canvas().View().ToCanvas(QPointF(device) / ratio, ratio);
    return QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
}

// A device pixel of canvas pixel p's block, `within` its block from its first device pixel
// (0) to its last (1), by the rule the screen follows: column k's block begins floor(k s)
// device pixels from the canvas's corner, s being the scale times the device pixel ratio.
inline QPoint DeviceOf(const FormFixture& f, QPoint p, QPointF within)
{
    const qreal ratio = f.form->devicePixelRatioF();
    const ViewTransform view = f.canvas().View();
    const double side = view.scale * ratio;
    const auto along = [side](int k, double origin, double at) {
        const int o = int(std::lround(origin));
        const int from = o + int(std::floor(k * side)), to = o + int(std::floor((k + 1) * side));
        return from + int(std::lround(at * (to - from - 1)));
    };
    return QPoint(along(p.x(), view.origin.x() * ratio, within.x()),
                  along(p.y(), view.origin.y() * ratio, within.y()));
}

} // namespace zoomed
