#include "panel/icons/ToolIconEngine.h"

#include "panel/icons/IconStyle.h"
#include "panel/icons/Prepainted.h"
#include "panel/icons/ToolIconArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// Greys a picture out the way disabled buttons look: no colour, half its strength.
void GreyOut(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]) / 2; // premultiplied, so halving all four keeps the hue
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
}

} // namespace

QPixmap ToolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    const ToolArt art = ToolArtFor(buttonIndex_);
    if (!art || size.isEmpty())
        return {};
    const bool disabled = mode == QIcon::Disabled;
    // Read at paint time, so a change of theme redraws the outlines.
    const IconStyle style{QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText)};
    const QRgb ink = style.ink.rgba();
    const auto same = [&](const Painted& p) { return p.size == size && p.disabled == disabled; };
    auto kept = std::find_if(painted_.begin(), painted_.end(), same);
    if (kept != painted_.end() && kept->ink == ink)
        return kept->pixmap;
    QImage image = Prepainted(buttonIndex_, size, ink);
    if (image.isNull())
        image = RenderToolArt(art, size, style);
    if (disabled)
        GreyOut(image);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // One picture of each size and state: the one of an earlier theme goes.
    if (kept == painted_.end())
        painted_.push_back({size, disabled, ink, pixmap});
    else
        *kept = {size, disabled, ink, pixmap};
    return pixmap;
}

QPixmap ToolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal)
{
    return pixmap(size, mode, state); // the size is in device pixels already
}

void ToolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), picture);
}
