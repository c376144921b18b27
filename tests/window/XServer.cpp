/*
 * Runs a private Xvfb as a forked child and ends it with the object. The constructor hands the
 * child the write end of a pipe and waits on the read end for a display number, up to a deadline.
 * Success fills display_; failure fills error_ and ends any child through Stop(), which the
 * destructor also calls.
 */
#include "XServer.h"

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits for a child to end for up to timeoutMs; true once it has been reaped.
bool Reap(pid_t pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        // 0 means the child still runs. ECHILD means there is no such child left to wait for,
        // which counts as ended.
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        usleep(10'000);
    }
}

} // namespace

XServer::XServer(int width, int height, int timeoutMs)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const std::string writeEnd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + 'x' + std::to_string(height) + "x24";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid_ == 0) {
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl, no signal will come; the changed parent id shows it.
        if (getppid() != parent)
            _exit(1);
        // Both ends were opened close-on-exec; this one has to survive into Xvfb.
        fcntl(fds[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", screen.c_str(),
               "-dpi", "96", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy open, read() would not see the pipe end when Xvfb exits, and the loop would
    // sit out its timeout.
    close(fds[1]);

    // Xvfb writes its display number to the pipe once it accepts connections.
    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The number may come in pieces, "9" then "9\n"; the newline tells that it is whole.
    while (!number.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
            error_ = QStringLiteral("Xvfb did not report a display within %1 ms").arg(timeoutMs);
            break;
        }
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            error_ = QStringLiteral("Xvfb exited before it was ready (is it installed?)");
            break;
        }
        number.append(buffer, n);
    }
    close(fds[0]);
    if (error_.isEmpty())
        display_ = ':' + QString::fromLatin1(number.trimmed());
    else
        Stop();
}

XServer::~XServer() { Stop(); }

void XServer::Stop()
{
    // Nothing was forked, or Stop() has run already. Passed to kill(), -1 would signal every
    // process it may.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    if (!Reap(pid_, 5000)) {
        kill(pid_, SIGKILL);
        Reap(pid_, 5000);
    }
    pid_ = -1;
    display_.clear();
}
