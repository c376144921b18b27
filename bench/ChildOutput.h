#pragma once

#include <chrono>
#include <string>
#include <vector>

// What a child process printed first, how it ended, and when that was seen.
struct ChildOutput {
    bool spoke = false; // it printed something before the time allowed ran out
    std::string text;
    int status = -1; // as waitpid gives it; -1 when it could not be started
    std::chrono::steady_clock::time_point ended;
};

// Runs argv[0] with `argv` and this environment, its standard output into a pipe; waits up to
// `timeoutMs` for its first output, then for it to end.
ChildOutput RunChild(std::vector<std::string> argv, int timeoutMs);
