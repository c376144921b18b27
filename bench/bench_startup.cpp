#include "Report.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Started {
    double seconds = 0; // from the spawn to the first paint
    double resident = 0; // bytes resident once start-up has settled
};

// Starts the program with the first-paint probe preloaded, and the variables given, and waits
// for its report.
std::optional<Started> StartOnce(const char* program, const std::vector<std::string>& variables = {})
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + DAUB_FIRST_PAINT_PROBE);
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto spawned = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return std::nullopt;
    }

    std::string text;
    pollfd wait{out[0], POLLIN, 0};
    char chunk[256];
    while (text.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        text.append(chunk, std::size_t(n));
    }
    close(out[0]);
    long long ns = 0, resident = 0;
    const bool reported
        = std::sscanf(text.c_str(), "first-paint %lld %lld", &ns, &resident) == 2;
    if (!reported)
        kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!reported)
        return std::nullopt;
    const double since = double(ns - std::chrono::nanoseconds(spawned.time_since_epoch()).count());
    return Started{since * 1e-9, double(resident)};
}

void Startup(benchmark::State& state, const char* program, std::vector<std::string> variables)
{
    for (auto _ : state) {
        const auto started = StartOnce(program, variables);
        if (!started) {
            state.SkipWithError("the program did not report its first paint");
            return;
        }
        state.SetIterationTime(started->seconds);
        state.counters["resident"] = started->resident;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Under Xvfb when a display is given, else on the offscreen platform.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A first start of each fills the file cache, so that every measured start finds it warm.
    for (const char* program : {DAUB_PROGRAM, DAUB_BARE_WINDOW})
        if (!StartOnce(program)) {
            std::fprintf(stderr, "bench_startup: %s did not report its first paint\n", program);
            return 1;
        }
    // Kept drawings in a state folder of the benchmark's own, empty, and the same build with
    // keeping turned off, in the same folder.
    char state[] = "/tmp/daub-startup-XXXXXX";
    if (!mkdtemp(state) || mkdir((std::string(state) + "/daub").c_str(), 0700) != 0)
        return 1;
    const std::string emptyState = std::string("XDG_STATE_HOME=") + state;
    const std::pair<const char*, std::vector<std::string>> programs[] = {
        {"daub", {}},
        {"bare", {}},
        {"keep", {emptyState}},
        {"keep-off", {emptyState, "DAUB_KEEP=off"}},
    };
    for (const auto& [name, variables] : programs)
        benchmark::RegisterBenchmark(name, Startup, std::string(name) == "bare" ? DAUB_BARE_WINDOW : DAUB_PROGRAM, variables)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(21)
            ->Unit(benchmark::kMillisecond);

    const int status = RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        Row memory{"Resident memory once started, above the bare window", CounterOf(m, "daub", "resident"),
                   CounterOf(m, "bare", "resident"), U::MiB, "<= +2 MiB"};
        memory.difference = true;
        return std::vector<Row>{
            {"Start-up to first paint", SecondsOf(m, "daub"), SecondsOf(m, "bare"), U::Milliseconds, "<= 1.05"},
            memory,
            {"Start-up to painted window, empty state folder / the same build with keeping off",
             SecondsOf(m, "keep"), SecondsOf(m, "keep-off"), U::Milliseconds, "<= 1.02"},
        };
    });
    rmdir((std::string(state) + "/daub").c_str());
    rmdir(state);
    return status;
}
