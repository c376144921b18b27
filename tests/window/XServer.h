#pragma once

#include <QString>

#include <sys/types.h>

// A private Xvfb display for as long as the object lives. The server is started before any
// Qt application object exists, so it is forked directly rather than through QProcess.
class XServer {
public:
    // Starts Xvfb on a free display with one screen of the given size and depth, waiting up to
    // timeoutMs for it to accept connections.
    XServer(int width, int height, int timeoutMs);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.isEmpty(); }
    // ":N" once running.
    const QString& display() const { return display_; }
    // Why the server did not start.
    const QString& error() const { return error_; }

private:
    void Stop();

    pid_t pid_ = -1;
    QString display_;
    QString error_;
};
