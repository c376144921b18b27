#pragma once

#include "XDriver.h"

#include <QRect>

#include <sys/types.h>

#include <optional>

// A program started in a window of its own on the benchmark's X server.
struct Program {
    pid_t pid = -1;
    unsigned long window = 0;
};

// Starts `path` with the environment `envp`, its output to /dev/null, waits for its window,
// places it at `frame` and waits until it is idle; nothing when it does not come up.
std::optional<Program> Launch(XDriver& x, const char* path, char* const envp[], const QRect& frame);
