#include "ProcessCpu.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::optional<double> FromTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it are plain.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

std::optional<double> CpuSeconds(pid_t pid)
{
    std::error_code error;
    const std::filesystem::path tasks("/proc/" + std::to_string(pid) + "/task");
    double ns = 0;
    bool counted = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running) {
            ns += running;
            counted = true;
        }
    }
    if (counted)
        return ns * 1e-9;
    return FromTicks(pid);
}

bool WaitUntilIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + timeout;
    auto last = CpuSeconds(pid);
    auto since = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = CpuSeconds(pid);
        if (!now)
            return false;
        // Less than a tenth of a millisecond of work counts as none.
        if (!last || *now - *last > 1e-4) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= quiet) {
            return true;
        }
    }
    return false;
}
