#include "panel/icons/Prepainted.h"

QImage Prepainted(int buttonIndex, QSize size, QRgb ink)
{
    if (ink != prepainted::Ink || size.width() != size.height())
        return {};
    for (int i = 0; i < prepainted::Count; ++i) {
        const prepainted::Picture& p = prepainted::Pictures[i];
        // The image reads the build's pixels in place; a change makes it a copy of its own.
        if (p.buttonIndex == buttonIndex && p.side == size.width())
            return QImage(reinterpret_cast<const uchar*>(p.pixels), p.side, p.side,
                          p.side * int(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}
