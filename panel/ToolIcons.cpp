#include "panel/ToolIcons.h"

#include "panel/ToolIconArt.h"
#include "panel/ToolIconEngine.h"

QIcon ToolIcon(int buttonIndex)
{
    if (!ToolArtFor(buttonIndex))
        return {};
    return QIcon(new ToolIconEngine(buttonIndex)); // the icon owns its engine
}
