#pragma once

#include "FormFixture.h"
#include "view/Magnified.h"
#include "view/Outline.h"

#include <QBackingStore>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <vector>

// What the canvas control should show through a zoomed view, worked out here from the rule
// alone: with s = scale x device pixel ratio and the canvas's corner at O, its origin in device
// pixels rounded, canvas column k covers device columns O + floor(k s) up to O + floor((k+1) s),
// rows alike; from 8 times on each block's last device column and row show the pixel's colour
// with the top bit of every channel flipped; beyond the canvas lies the window's colour.
namespace zoomscreen {

// The device pixels of the window's backing store under the canvas control.
inline QImage Screen(const FormFixture& f)
{
    QPaintDevice* device = f.form->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return {};
    const qreal ratio = f.form->devicePixelRatioF();
    const QPoint at = f.canvas().mapTo(f.form.get(), QPoint());
    const QSize size(int(std::floor(f.canvas().width() * ratio + 1e-6)),
                     int(std::floor(f.canvas().height() * ratio + 1e-6)));
    QImage shown = static_cast<const QImage*>(device)
                       ->copy(QRect((QPointF(at) * ratio).toPoint(), size))
                       .convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    return shown;
}

// Each one-row span of the visible overlays' outlines within `clip` filled in its colour, the
// shape over the line.
inline void PaintOverlays(QPainter& painter, const FormFixture& f, const QRect& clip)
{
    if (f.canvas().onfly2.Visible)
        for (const QRect& span : OutlineSpans(f.canvas().onfly2, clip))
            painter.fillRect(span, ToQColor(OverlayColour));
    if (f.canvas().onfly.Visible)
        for (const QRect& span : OutlineSpans(f.canvas().onfly, clip))
            painter.fillRect(span, ToQColor(f.canvas().onfly.BorderColor));
}

// The canvas image with the visible overlays' outlines on top, the shape over the line.
inline QImage Composed(const FormFixture& f)
{
    const QSize canvas = f.surface().Size();
    QImage image = f.surface().Buffer().copy(QRect(QPoint(), canvas)).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    PaintOverlays(painter, f, QRect(QPoint(), canvas));
    return image;
}

// Of each device column (row) of the control, the canvas column (row) it shows, -1 for none,
// and whether it is the last of its block.
struct Axis {
    std::vector<int> pixel;
    std::vector<bool> last;
};
inline Axis AxisOf(int devices, int canvas, double origin, double side)
{
    Axis axis{std::vector<int>(std::size_t(devices), -1), std::vector<bool>(std::size_t(devices), false)};
    const int o = int(std::lround(origin));
    for (int k = 0; k < canvas; ++k) {
        const int from = o + int(std::floor(k * side)), to = o + int(std::floor((k + 1) * side));
        for (int d = std::max(from, 0); d < std::min(to, devices); ++d) {
            axis.pixel[std::size_t(d)] = k;
            axis.last[std::size_t(d)] = d == to - 1;
        }
    }
    return axis;
}

// The device pixels the control should show, from the canvas and its view.
inline QImage Expected(const FormFixture& f)
{
    const QImage canvas = Composed(f);
    const qreal ratio = f.form->devicePixelRatioF();
    const ViewTransform view = f.canvas().View();
    const QImage shown = Screen(f);
    const Axis columns = AxisOf(shown.width(), canvas.width(), view.origin.x() * ratio, view.scale * ratio);
    const Axis rows = AxisOf(shown.height(), canvas.height(), view.origin.y() * ratio, view.scale * ratio);
    const bool grid = view.scale >= 8;
    const QRgb background = f.canvas().palette().window().color().rgb();
    QImage expected(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const int k = columns.pixel[std::size_t(x)], j = rows.pixel[std::size_t(y)];
            QRgb c = background;
            if (k >= 0 && j >= 0) {
                c = canvas.pixel(k, j);
                if (grid && (columns.last[std::size_t(x)] || rows.last[std::size_t(y)]))
                    c ^= 0x808080;
            }
            expected.setPixel(x, y, c);
        }
    return expected;
}

// Empty when the screen shows the canvas magnified as it should, else the first device pixel
// that differs and what it shows of the canvas.
inline QString Mismatch(const FormFixture& f)
{
    const QImage shown = Screen(f), expected = Expected(f);
    if (shown.isNull())
        return QStringLiteral("no backing store to read");
    const qreal ratio = f.form->devicePixelRatioF();
    const ViewTransform view = f.canvas().View();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("at %1x, device pixel (%2, %3) shows %4, expected %5 (canvas pixel %6, %7)")
                    .arg(view.scale).arg(x).arg(y).arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg((x - view.origin.x() * ratio) / (view.scale * ratio), 0, 'f', 2)
                    .arg((y - view.origin.y() * ratio) / (view.scale * ratio), 0, 'f', 2);
    return {};
}

} // namespace zoomscreen
