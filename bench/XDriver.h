#pragma once

#include <QPoint>
#include <QRect>

#include <sys/types.h>

#include <optional>
#include <string>

typedef struct _XDisplay Display;

// One connection to the X server that finds a program's window, lays it out, drives the pointer
// and keys as real input through XTest, and reads what the screen shows.
class XDriver {
public:
    XDriver();
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // The server's process, from the display's lock file.
    std::optional<pid_t> ServerPid() const;
    QSize ScreenSize() const;

    // The first mapped top-level window of a process, waiting up to timeoutMs for it.
    std::optional<unsigned long> WindowOf(pid_t pid, int timeoutMs);
    // Puts the window at `frame` over every other window.
    void Place(unsigned long window, const QRect& frame);
    QRect Geometry(unsigned long window);

    void Move(QPoint p);
    void Press();
    void Release();
    void Click(QPoint p);
    void Key(const char* name);
    // A key pressed while a modifier ("Control_L") is held.
    void KeyWith(const char* modifier, const char* name);
    std::string Title(unsigned long window);
    // Sends what was asked and waits until the server has done it.
    void Sync();

    // Whether a pixel of the area shows the colour.
    bool Shows(const QRect& area, unsigned rgb);

private:
    Display* display_ = nullptr;
};
