#include "surface/Surface.h"

#include "surface/FloodFill.h"
#include "surface/Journal.h"
#include "surface/Raster.h"
#include "surface/Rounding.h"

#include <cmath>
#include <new>

bool Surface::SetForeColor(Colour c)
{
    if (!IsPlainColour(c))
        return false;
    foreColor_ = c;
    return true;
}

bool Surface::SetDrawWidth(int width)
{
    if (width < 1 || width > 32767)
        return false;
    drawWidth_ = std::int16_t(width);
    return true;
}

bool Surface::SetFillStyle(int style)
{
    if (style != Solid && style != Transparent)
        return false;
    fillStyle_ = std::int16_t(style);
    return true;
}

bool Surface::SetFillColor(Colour c)
{
    if (!IsPlainColour(c))
        return false;
    fillColor_ = c;
    return true;
}

std::optional<int> Surface::ToPixel(double v) const
{
    return PixelOf(v / scale_);
}

bool Surface::Line(const Pen& pen, double x1, double y1, double x2, double y2, LineKind kind)
{
    if (!IsPlainColour(pen.colour) || pen.width < 1 || pen.width > 32767)
        return false;
    const auto l = ToPixel(x1), t = ToPixel(y1), r = ToPixel(x2), b = ToPixel(y2);
    if (!l || !t || !r || !b)
        return false;
    if (kind != LineKind::Segment)
        return Outline(*l, *t, *r, *b, 0, 0, pen,
                       kind == LineKind::FilledBox ? Interior::SameColour : Interior::Brush);
    LayDown();
    raster::Plotter plot(image_, QRect(QPoint(), size_), ToQRgb(pen.colour), journal_);
    raster::Segment(plot, raster::Pen(pen.width), *l, *t, *r, *b);
    Touched(plot.Changed());
    return true;
}

bool Surface::PSet(double x, double y)
{
    const QPointF point(x, y);
    return PSet(std::span(&point, 1));
}

bool Surface::PSet(const Pen& pen, std::span<const QPointF> points)
{
    if (!IsPlainColour(pen.colour) || pen.width < 1 || pen.width > 32767)
        return false;
    LayDown();
    raster::Plotter plot(image_, QRect(QPoint(), size_), ToQRgb(pen.colour), journal_);
    const raster::Pen dab(pen.width);
    bool ok = true;
    for (const QPointF& p : points) {
        const auto px = ToPixel(p.x()), py = ToPixel(p.y());
        if (px && py)
            plot.DabRun(dab, *py, *px, *px);
        else
            ok = false;
    }
    Touched(plot.Changed());
    return ok;
}

Colour Surface::Point(double x, double y) const
{
    const auto px = ToPixel(x), py = ToPixel(y);
    if (!px || !py || !QRect(QPoint(), size_).contains(*px, *py))
        return NoColour;
    LayDown();
    return FromQRgb(image_.pixel(*px, *py));
}

bool Surface::Circle(double cx, double cy, double radius)
{
    if (!(radius >= 0))
        return false;
    const auto l = ToPixel(cx - radius), t = ToPixel(cy - radius);
    const auto r = ToPixel(cx + radius), b = ToPixel(cy + radius);
    if (!l || !t || !r || !b)
        return false;
    return Outline(*l, *t, *r, *b, *r - *l, *b - *t, CurrentPen(), Interior::Brush);
}

bool Surface::ExtFloodFill(int x, int y, Colour c)
{
    return fillStyle_ == Solid && ExtFloodFill(x, y, c, fillColor_);
}

bool Surface::ExtFloodFill(int x, int y, Colour c, Colour brush)
{
    if (!IsPlainColour(c) || !IsPlainColour(brush))
        return false;
    LayDown();
    const QRect area(QPoint(), size_);
    const QRgb old = ToQRgb(c), fill = ToQRgb(brush);
    QRect changed;
    if (journal_) {
        journal_->Flush(image_);
        PixelMask mask;
        // Without memory for the mask the area is kept whole, with room made for it if need be.
        while (!journal_->IsLost()) {
            try {
                mask = PixelMask(area);
                break;
            } catch (const std::bad_alloc&) {
            }
            if (journal_->KeepWhole(image_, area))
                break;
            if (!journal_->MakeRoom())
                journal_->Lost();
        }
        const bool recorded = !mask.Rect().isEmpty();
        try {
            changed = FloodFill(image_, area, QPoint(x, y), old, fill, recorded ? &mask : nullptr);
        } catch (const std::bad_alloc&) {
            // No memory for the fill's lists of what is still to look at. What it painted is in
            // the mask: it is put back, and the fill did nothing. Without a mask it stays: the
            // area was kept whole, or the step was lost already.
            if (recorded) {
                mask.Apply(image_, old);
                return false;
            }
            changed = area;
        }
        if (!changed.isNull() && recorded)
            journal_->Filled(std::move(mask).Cropped(changed), old, fill);
    } else {
        try {
            changed = FloodFill(image_, area, QPoint(x, y), old, fill);
        } catch (const std::bad_alloc&) {
            // Stopped where it got to; what it painted stays.
            changed = area;
        }
    }
    Touched(changed);
    return !changed.isNull();
}

bool Surface::Arc(int l, int t, int r, int b)
{
    return Outline(l, t, r, b, std::abs(r - l), std::abs(b - t), CurrentPen(), Interior::None);
}

bool Surface::RoundRect(int l, int t, int r, int b, int w, int h)
{
    return Outline(l, t, r, b, w, h, CurrentPen(), Interior::Brush);
}

// The outline of a (rounded) box with the pen, its interior left alone, painted with the brush,
// or painted in the pen's colour.
bool Surface::Outline(int l, int t, int r, int b, int ew, int eh, const Pen& outline, Interior interior)
{
    LayDown();
    const QRect clip(QPoint(), size_);
    const Colour colour = outline.colour;
    const raster::Pen pen(outline.width);
    // Rows beyond these cannot reach the image, not even with the pen.
    const raster::Rows rows = raster::RoundedBox(l, t, r, b, ew, eh, clip.top() - pen.Hi() - 1,
                                                 clip.bottom() - pen.Lo() + 1);
    const bool brush = interior == Interior::Brush && fillStyle_ == Solid;
    if (interior == Interior::SameColour || brush) {
        raster::Plotter inside(image_, clip, ToQRgb(brush ? fillColor_ : colour), journal_);
        raster::FillRows(inside, rows);
        Touched(inside.Changed());
    }
    // A one-pixel outline lies inside the rows, which are filled in its colour already.
    if (interior == Interior::SameColour && pen.Width() == 1)
        return true;
    raster::Plotter plot(image_, clip, ToQRgb(colour), journal_);
    raster::StrokeRows(plot, pen, rows);
    Touched(plot.Changed());
    return true;
}

QImage Surface::Image() const
{
    LayDown();
    // Shared, not copied, unless pixels are kept past the edge.
    return size_ == image_.size() ? image_ : image_.copy(QRect(QPoint(), size_));
}

QRect Surface::TakeDirty()
{
    const QRect dirty = dirty_ & QRect(QPoint(), size_);
    dirty_ = QRect();
    return dirty;
}

