#pragma once

class QWidget;

// When the session ends the program with SIGTERM or SIGHUP, the window closes as it does on a
// close request, so that it keeps what was not saved before the program ends.
void CloseOnSessionEnd(QWidget& window);
