#pragma once

#include <QProcess>
#include <QString>

// A private D-Bus session bus for as long as the object lives. The accessibility bus and its
// registry, which the session bus starts when the program first asks for them, end with it.
class SessionBus {
public:
    // Starts dbus-daemon with the given private runtime folder and display for the helpers it
    // starts, waiting up to timeoutMs for its address.
    SessionBus(const QString& runtimeDir, const QString& display, int timeoutMs);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // Why the bus did not start.
    const QString& error() const { return error_; }

private:
    QProcess daemon_;
    QString address_;
    QString error_;
};
