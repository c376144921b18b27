#include "panel/icons/ToolIconArt.h"

#include "panel/icons/IconStyle.h"

#include <QPainter>

#include <algorithm>
#include <array>

ToolArt ToolArtFor(int buttonIndex)
{
    static constexpr std::array<ToolArt, 14> arts{
        Art::FloppyDisk, Art::OpenFolder, nullptr,     Art::Pencil,
        Art::Eraser,     Art::PaintCan,   Art::Eyedropper, Art::Brush,
        Art::SprayCan,   nullptr,         Art::Line,   Art::Rectangle,
        Art::Ellipse,    Art::RoundedRectangle,
    };
    if (buttonIndex < 1 || buttonIndex > int(arts.size()))
        return nullptr;
    return arts[std::size_t(buttonIndex - 1)];
}

QImage RenderToolArt(ToolArt art, QSize size, const IconStyle& style)
{
    constexpr qreal GridSize = 16;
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
