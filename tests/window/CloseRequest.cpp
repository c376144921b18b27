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

// Asks the server on a connection of its own, and waits until it has done it.
template <typename Ask>
bool AskServer(const QString& display, QString& error, Ask ask)
{
    const Connection x = Open(display, error);
    if (!x)
        return false;
    ask(x.get());
    XSync(x.get(), False);
    return true;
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
    return AskServer(display, error, [window](Display* x) { XKillClient(x, XID(window)); });
}

bool Destroy(const QString& display, qulonglong window, QString& error)
{
    return AskServer(display, error, [window](Display* x) { XDestroyWindow(x, Window(window)); });
}
