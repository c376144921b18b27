#include "panel/icons/ToolIconEngine.h"

#include "panel/icons/IconStyle.h"
#include "panel/icons/ToolIconArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

#include <algorithm>

namespace {

constexpr qreal GridSize = 16;

QImage Render(ToolArt art, QSize size, const IconStyle& style)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    painter.scale(side / GridSize, side / GridSize);
    art(painter, style);
    return image;
}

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
    // Read at paint time, and part of the cache key, so a change of theme redraws the outlines.
    const IconStyle style{QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText)};
    const QString key = QStringLiteral("daub-tool-%1-%2x%3-%4-%5")
                            .arg(buttonIndex_)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(disabled))
                            .arg(style.ink.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image = Render(art, size, style);
    if (disabled)
        GreyOut(image);
    cached = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, cached);
    return cached;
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
