#include "panel/icons/ToolIcons.h"

#include "panel/icons/ToolIconArt.h"
#include "panel/icons/ToolIconEngine.h"

QIcon ToolIcon(int buttonIndex)
{
    if (!ToolArtFor(buttonIndex))
        return {};
    return QIcon(new ToolIconEngine(buttonIndex)); // the icon owns its engine
}
