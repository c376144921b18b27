#include "ChildOutput.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildOutput RunChild(std::vector<std::string> argv, int timeoutMs)
{
    ChildOutput out;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char text[128] = {};
    pollfd wait{pipeEnds[0], POLLIN, 0};
    out.spoke = !failed && poll(&wait, 1, timeoutMs) > 0 && read(pipeEnds[0], text, sizeof text - 1) > 0;
    out.text = text;
    close(pipeEnds[0]);
    if (!failed)
        waitpid(pid, &out.status, 0);
    out.ended = std::chrono::steady_clock::now();
    return out;
}
