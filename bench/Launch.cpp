#include "Launch.h"

#include "ProcessCpu.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

std::optional<Program> Launch(XDriver& x, const char* path, char* const envp[], const QRect& frame)
{
    using namespace std::chrono_literals;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = path;
    char* argv[] = {name.data(), nullptr};
    Program p;
    const int failed = posix_spawn(&p.pid, path, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return std::nullopt;
    const auto window = x.WindowOf(p.pid, 20000);
    if (!window) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
        return std::nullopt;
    }
    p.window = *window;
    x.Place(p.window, frame);
    WaitUntilIdle(p.pid, 200ms, 10s);
    return p;
}
