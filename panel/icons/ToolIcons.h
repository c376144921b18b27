#pragma once

#include <QIcon>

// The icon of a tool-strip button by its 1-based index; a null icon for the separators.
QIcon ToolIcon(int buttonIndex);
