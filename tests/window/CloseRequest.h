#pragma once

#include <QString>

// Asks a window to close as a window manager's close button and Alt+F4 do: a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS kind sent to it. False, with the reason in `error`, when it
// could not be sent.
bool RequestClose(const QString& display, qulonglong window, QString& error);

// Cuts the window's program off from the display, as xkill does: the server closes its
// connection. False, with the reason in `error`, when that could not be asked.
bool CutOff(const QString& display, qulonglong window, QString& error);

// Destroys the window on the display, as `xdotool windowclose` does, leaving its program
// connected. False, with the reason in `error`, when that could not be asked.
bool Destroy(const QString& display, qulonglong window, QString& error);
