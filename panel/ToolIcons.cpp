#include "panel/ToolIcons.h"

QIcon ToolIcon(int)
{
    return QIcon();
}
