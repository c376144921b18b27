#include "panel/icons/ToolIconArt.h"

#include "panel/icons/IconStyle.h"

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
