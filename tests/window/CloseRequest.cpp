#include "CloseRequest.h"

#include <X11/Xlib.h>

#include <memory>

namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

Connection Open(const QString& display, QString& error)
{
    Connection x(XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
    if (!x)
        error = "cannot open display " + display;
    return x;
}

} // namespace

bool RequestClose(const QString& display, qulonglong window, QString& error)
{
    const Connection x = Open(display, error);
    if (!x)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(x.get(), Window(window), False, NoEventMask, &event)) {
        error = "the close request could not be sent";
        return false;
    }
    XSync(x.get(), False);
    return true;
}

bool CutOff(const QString& display, qulonglong window, QString& error)
{
    const Connection x = Open(display, error);
    if (!x)
        return false;
    XKillClient(x.get(), XID(window));
    XSync(x.get(), False);
    return true;
}

bool Destroy(const QString& display, qulonglong window, QString& error)
{
    const Connection x = Open(display, error);
    if (!x)
        return false;
    XDestroyWindow(x.get(), Window(window));
    XSync(x.get(), False);
    return true;
}
