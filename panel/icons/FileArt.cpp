#include "panel/icons/IconStyle.h"
#include "panel/icons/ToolIconArt.h"

#include <QPainter>

using namespace IconColour;

void Art::FloppyDisk(QPainter& p, const IconStyle& s)
{
    s.Draw(p, RoundedPolygon({{1.5, 1.5}, {12, 1.5}, {14.5, 4}, {14.5, 14.5}, {1.5, 14.5}}), Blue);
    s.Draw(p, RoundedBox({4.5, 1.5, 7, 5}), Metal);
    p.fillRect(QRectF(8.5, 2.5, 1.5, 3), s.ink);
    s.Draw(p, RoundedBox({3.5, 8.5, 9, 6}), Paper);
}

void Art::OpenFolder(QPainter& p, const IconStyle& s)
{
    s.Draw(p, RoundedPolygon({{1.5, 2.5}, {6, 2.5}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {1.5, 13.5}}),
           YellowShade);
    s.Draw(p, RoundedBox({3.5, 5.5, 8, 6}), Paper);
    s.Draw(p, RoundedPolygon({{4.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}), Yellow);
}
