#pragma once

#include <QIcon>

// The picture beside a line-width menu item: a line that many pixels thick, drawn at the size
// asked for so that it stays sharp at any device pixel ratio. The chosen width's picture also
// bears a check mark, since styles that show an item's picture show it in place of theirs.
QIcon LineWidthIcon(int width);
