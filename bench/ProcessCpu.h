#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

// The processor time a running process has had, all its threads together, in seconds: from
// the scheduler's nanosecond counts where the kernel keeps them, else from its clock ticks.
std::optional<double> CpuSeconds(pid_t pid);

// Waits until the process has used no processor time for `quiet`, or `timeout` has passed;
// says whether it went quiet.
bool WaitUntilIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
