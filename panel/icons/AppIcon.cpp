#include "panel/icons/AppIcon.h"

#include "panel/icons/PaintedIcon.h"
#include "panel/icons/Prepainted.h"

namespace {

void Paint(QPainter& painter, QSize size, QIcon::Mode, QIcon::State, int) { PaintAppIconAt(painter, size); }

} // namespace

QIcon AppIcon() { return PaintedIcon({Paint, 0, AppIconSizes(), PrepaintedAppIcon}); }
