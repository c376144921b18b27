#pragma once

#include <QIcon>

// The picture beside a line-width menu item: a line that many pixels thick, drawn at the size
// asked for so that it stays sharp at any device pixel ratio. The chosen width's check mark is
// the menu's own (WidthMenuStyle), beside the picture.
QIcon LineWidthIcon(int width);
