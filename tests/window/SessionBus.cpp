/*
 * Runs dbus-daemon as a foreground child and takes its address from the first line it prints. The
 * constructor blocks until that line arrives; on failure address_ stays empty and error_ has the
 * reason. The destructor sends SIGTERM, then SIGKILL if the daemon is still there after five
 * seconds.
 */
#include "SessionBus.h"

#include "Child.h"

#include <QDeadlineTimer>

SessionBus::SessionBus(const QString& runtimeDir, const QString& display, int timeoutMs)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("DISPLAY", display);
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    daemon_.setProcessEnvironment(env);
    // Its complaints (a root without the rights to raise its file limit) are told only on failure.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    EndWithParent(daemon_);
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(timeoutMs)) {
        error_ = "dbus-daemon: " + daemon_.errorString();
        return;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray printed;
    // The line may arrive in pieces, so output is gathered up to its newline. One deadline covers
    // all the reads together.
    while (!printed.contains('\n') && !deadline.hasExpired()
           && daemon_.waitForReadyRead(int(deadline.remainingTime())))
        printed += daemon_.readAllStandardOutput();
    if (!printed.contains('\n')) {
        error_ = "dbus-daemon printed no address: " + QString::fromLocal8Bit(daemon_.readAllStandardError());
        return;
    }
    address_ = QString::fromLocal8Bit(printed.left(printed.indexOf('\n')).trimmed());
}

SessionBus::~SessionBus()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}
