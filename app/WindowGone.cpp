#include "app/WindowGone.h"

#include "app/SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstring>

namespace {

// The X protocol's DestroyNotify event as it arrives: its code, then after the 4-byte header the
// window whose structure is watched and the window destroyed.
constexpr std::uint8_t DestroyNotify = 17;
struct DestroyNotifyEvent {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};

class DestroyWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DestroyWatch(QWidget& window) : QObject(&window), window_(window), id_(window.winId())
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || gone_)
            return false;
        DestroyNotifyEvent event;
        std::memcpy(&event, message, sizeof event);
        // Only the server's own: an event another client sent has the top bit set.
        if (event.responseType != DestroyNotify || event.window != id_)
            return false;
        gone_ = true;
        // Out of the window system's event handling first, as a close request is.
        QTimer::singleShot(0, &window_, [this] { CloseWithDialogs(window_); });
        return false;
    }

private:
    QWidget& window_;
    const WId id_;
    bool gone_ = false;
};

} // namespace

void CloseWhenDestroyed(QWidget& window)
{
    // Only the X platform hands its events here.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new DestroyWatch(window);
}
