#include "panel/icons/Prepainted.h"

namespace {

QImage InPlace(const prepainted::Picture& p)
{
    // The image reads the build's pixels in place; a change makes it a copy of its own.
    return QImage(reinterpret_cast<const uchar*>(p.pixels), p.side, p.side, p.side * int(sizeof(QRgb)),
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage Prepainted(int buttonIndex, QSize size, QRgb ink)
{
    if (ink != prepainted::Ink || size.width() != size.height())
        return {};
    for (int i = 0; i < prepainted::Count; ++i) {
        const prepainted::Picture& p = prepainted::Pictures[i];
        if (p.buttonIndex == buttonIndex && p.side == size.width())
            return InPlace(p);
    }
    return {};
}

QImage PrepaintedAppIcon(QSize size)
{
    for (int i = 0; i < prepainted::AppIconCount && size.width() == size.height(); ++i)
        if (prepainted::AppIcons[i].side == size.width())
            return InPlace(prepainted::AppIcons[i]);
    return {};
}
