#include "panel/PopupMenu.h"

#include "panel/Accessible.h"

#include <QShowEvent>

void PopupMenu::showEvent(QShowEvent* event)
{
    QMenu::showEvent(event);
    if (!event->spontaneous())
        AnnounceOpen(this, true);
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    QMenu::hideEvent(event);
    if (!event->spontaneous())
        AnnounceOpen(this, false);
}
