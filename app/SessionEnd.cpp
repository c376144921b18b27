#include "app/SessionEnd.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// The one thing a signal handler may safely do is write to a descriptor; the window's thread
// hears of it there. It must be reachable from the handler, hence at namespace scope.
int signalled[2] = {-1, -1};

void Note(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalled[1], &byte, 1);
    errno = saved;
}

// An exit handler takes no argument, so the one that runs must be found here.
KeepAtExit* atExit = nullptr;

} // namespace

KeepAtExit::KeepAtExit(std::function<void()> keep) : keep_(std::move(keep))
{
    static const bool registered = std::atexit(Run) == 0;
    if (registered)
        atExit = this;
}

KeepAtExit::~KeepAtExit()
{
    if (atExit == this)
        atExit = nullptr;
}

void KeepAtExit::Run()
{
    // Runs once: what it keeps is written before the process ends, whatever else exits.
    if (KeepAtExit* const guard = std::exchange(atExit, nullptr))
        guard->keep_();
}

void CloseWithDialogs(QWidget& window)
{
    // A dialog that is up closes first, as Escape would, so that the window can close.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close())
            break;
    }
    window.close();
}

void CloseOnSessionEnd(QWidget& window)
{
    if (signalled[0] >= 0 || ::pipe2(signalled, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalled[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        while (::read(signalled[0], bytes, sizeof bytes) > 0) {
        }
        CloseWithDialogs(window);
    });
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
