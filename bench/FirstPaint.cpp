// Preloaded into a program under measurement: once the first paint of its window has reached
// the window system it notes the moment, and once start-up has settled (what the program put off
// until after its first frame included) it prints "first-paint <steady clock ns> <resident
// bytes>" and quits.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kib = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> kib)
            return kib * 1024;
    return 0;
}

// Long enough for what a program does right after its first frame, for ours and the limit alike.
constexpr int SettleMs = 300;

void Report(long long painted)
{
    std::printf("first-paint %lld %lld\n", painted, ResidentBytes());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// Waits until the X server has taken every request sent so far, the frame's included: the
// round trip QGuiApplication::sync() makes, without the events sync() then delivers, which
// would run what the program posted for after its first frame before the moment is noted.
// Other platforms have no server to wait for.
void RoundTrip()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    void* const xcb = x11 ? dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD) : nullptr;
    if (!xcb)
        return;
    const auto ask = reinterpret_cast<decltype(&xcb_get_input_focus)>(dlsym(xcb, "xcb_get_input_focus"));
    const auto answer = reinterpret_cast<decltype(&xcb_get_input_focus_reply)>(dlsym(xcb, "xcb_get_input_focus_reply"));
    if (ask && answer)
        std::free(answer(x11->connection(), ask(x11->connection()), nullptr));
    dlclose(xcb);
}

void Painted()
{
    RoundTrip();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long painted = std::chrono::nanoseconds(now).count();
    QTimer::singleShot(SettleMs, qApp, [painted] { Report(painted); });
}

class FirstPaintWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType()) {
            seen_ = true;
            // Runs once the paint pass that began here has painted every widget and flushed.
            QTimer::singleShot(0, qApp, Painted);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void Watch()
{
    qApp->installEventFilter(new FirstPaintWatch(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Watch)
