#pragma once

class QWidget;

// When another program destroys the window on the display (as `xdotool windowclose` does), the
// window closes as on a close request: it keeps what no file holds, and the program ends rather
// than running on with no window to close.
void CloseWhenDestroyed(QWidget& window);
