#include "XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

XDriver::XDriver()
{
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XDriver::~XDriver()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<pid_t> XDriver::ServerPid() const
{
    const char* name = std::getenv("DISPLAY");
    if (!name || name[0] != ':')
        return std::nullopt;
    const std::string number = std::string(name + 1).substr(0, std::string(name + 1).find('.'));
    std::ifstream lock("/tmp/.X" + number + "-lock");
    long pid = 0;
    if (!(lock >> pid) || pid <= 0)
        return std::nullopt;
    return pid_t(pid);
}

QSize XDriver::ScreenSize() const
{
    return QSize(DisplayWidth(display_, DefaultScreen(display_)),
                 DisplayHeight(display_, DefaultScreen(display_)));
}

namespace {

std::optional<pid_t> PidOf(Display* display, Window window)
{
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (wmPid == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success
        && data && count == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

std::optional<unsigned long> XDriver::WindowOf(pid_t pid, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<unsigned long> found;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (PidOf(display_, children[i]) == pid
                    && XGetWindowAttributes(display_, children[i], &attributes)
                    && attributes.map_state == IsViewable)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

void XDriver::Place(unsigned long window, const QRect& frame)
{
    XMoveResizeWindow(display_, window, frame.x(), frame.y(), unsigned(frame.width()),
                      unsigned(frame.height()));
    XRaiseWindow(display_, window);
    Sync();
}

QRect XDriver::Geometry(unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return {};
    return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

void XDriver::Move(QPoint p)
{
    XTestFakeMotionEvent(display_, -1, p.x(), p.y(), CurrentTime);
    XFlush(display_);
}

void XDriver::Press()
{
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
}

void XDriver::Release()
{
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
}

void XDriver::Click(QPoint p)
{
    Move(p);
    Press();
    Release();
}

void XDriver::Key(const char* name)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
}

void XDriver::KeyWith(const char* modifier, const char* name)
{
    const KeyCode held = XKeysymToKeycode(display_, XStringToKeysym(modifier));
    XTestFakeKeyEvent(display_, held, True, CurrentTime);
    Key(name);
    XTestFakeKeyEvent(display_, held, False, CurrentTime);
    XFlush(display_);
}

std::string XDriver::Title(unsigned long window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window, &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

void XDriver::Sync() { XSync(display_, False); }

bool XDriver::Shows(const QRect& area, unsigned rgb)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(),
                              unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool shown = false;
    for (int y = 0; y < area.height() && !shown; ++y)
        for (int x = 0; x < area.width() && !shown; ++x)
            shown = (XGetPixel(image, x, y) & 0xFFFFFF) == rgb;
    XDestroyImage(image);
    return shown;
}
