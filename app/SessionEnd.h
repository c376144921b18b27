#pragma once

#include <functional>

class QWidget;

// When the session ends the program with SIGTERM or SIGHUP, the window closes as it does on a
// close request, so that it keeps what was not saved before the program ends.
void CloseOnSessionEnd(QWidget& window);
// Closes the dialogs that are up, then the window, as a close request would.
void CloseWithDialogs(QWidget& window);

// Qt ends the process with exit() when its connection to the display breaks: the X server died,
// or the window was cut off with xkill. While a KeepAtExit lives, such an exit first runs its
// `keep`, so that a drawing no file holds is kept even then. There is one at a time.
class KeepAtExit {
public:
    explicit KeepAtExit(std::function<void()> keep);
    ~KeepAtExit();
    KeepAtExit(const KeepAtExit&) = delete;
    KeepAtExit& operator=(const KeepAtExit&) = delete;

private:
    static void Run();

    std::function<void()> keep_;
};
