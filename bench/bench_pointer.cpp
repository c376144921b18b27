// The program in a real window on an X server, driven by a 1 kHz pointer through XTest: the
// processor time it and the server spend on each move of a drag, and how long after the last
// move the screen shows it; against a bare Qt window that receives the same moves.
#include "Launch.h"
#include "ProcessCpu.h"
#include "Report.h"
#include "XDriver.h"
#include "window/WindowMap.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr QSize Canvas{3840, 2160};
constexpr QRect Frame{0, 0, Canvas.width() + 54, Canvas.height()};
// Moves a 1 kHz pointer reports, each about four pixels on from the last.
constexpr auto MoveInterval = 1ms;
constexpr double StepPixels = 4;
// Each drag runs this many rows below the one before, in turn over as many lanes.
constexpr int LaneRows = 12;
constexpr int Lanes = 8;
constexpr unsigned Red = 0xFF0000, Black = 0x000000;

struct Session {
    XDriver x;
    pid_t server = -1;
    Program daub, bare;
    Program zoomed; // drawing with a one-pixel pen on its canvas zoomed 32 times
    int drags = 0;
};

std::optional<Program> Start(XDriver& x, const char* path) { return Launch(x, path, environ, Frame); }

void Stop(const Program& p)
{
    if (p.pid <= 0)
        return;
    kill(p.pid, SIGTERM);
    waitpid(p.pid, nullptr, 0);
}

// From near the canvas's top-left corner along its diagonal towards the far corner, with a
// hand's slight sway across the way, and a last flick further on: what the last move draws
// lies clear of what the moves before drew, even with the widest pen, and each drag of a lane
// flicks further than the one before, clear of what that left.
struct Path {
    QPointF from, to;
    int steps = 0;
    double flick = 0;

    explicit Path(int drag)
        : from(40, 30 + LaneRows * (drag % Lanes)),
          to(Canvas.width() - 120, Canvas.height() - 80 - LaneRows * (Lanes - drag % Lanes)),
          steps(int(std::hypot(to.x() - from.x(), to.y() - from.y()) / StepPixels)),
          flick(24 + 10 * std::min(drag / Lanes, 8))
    {
    }
    QPoint At(int step) const
    {
        const QPointF way = to - from;
        const QPointF unit = way / std::hypot(way.x(), way.y());
        const QPointF across(-unit.y(), unit.x());
        const double along = step <= steps ? StepPixels * step : StepPixels * steps + flick;
        return (from + unit * along + across * (1.5 * std::sin(std::min(step, steps) * 0.1))).toPoint();
    }
    int Moves() const { return steps + 1; }
};

// Where the screen shows that the last move was drawn, and in what colour.
struct Probe {
    QRect area;
    unsigned colour = Black;
};

struct Figures {
    double program = 0, server = 0; // seconds per move
    double lag = 0;                 // seconds from the last move to the screen showing it
};

std::optional<Figures> DragOnce(Session& s, const Program& p, const Path& path,
                                const std::optional<Probe>& probe)
{
    s.x.Move(path.At(0));
    s.x.Press();
    s.x.Sync();
    WaitUntilIdle(p.pid, 50ms, 5s);
    const auto program0 = CpuSeconds(p.pid), server0 = CpuSeconds(s.server);
    const auto start = Clock::now();
    for (int i = 1; i <= path.Moves(); ++i) {
        std::this_thread::sleep_until(start + i * MoveInterval);
        s.x.Move(path.At(i));
    }
    const auto last = Clock::now();
    Figures f;
    if (probe) {
        while (!s.x.Shows(probe->area, probe->colour)) {
            if (Clock::now() - last > 5s)
                return std::nullopt;
            std::this_thread::sleep_for(200us);
        }
        f.lag = std::chrono::duration<double>(Clock::now() - last).count();
    }
    WaitUntilIdle(p.pid, 50ms, 10s);
    s.x.Sync();
    WaitUntilIdle(s.server, 50ms, 10s);
    const auto program1 = CpuSeconds(p.pid), server1 = CpuSeconds(s.server);
    s.x.Release();
    s.x.Sync();
    WaitUntilIdle(p.pid, 50ms, 10s);
    if (!program0 || !program1 || !server0 || !server1)
        return std::nullopt;
    f.program = (*program1 - *program0) / path.Moves();
    f.server = (*server1 - *server0) / path.Moves();
    return f;
}

// The tools by their button, and where a drag's last move shows with each.
enum class Tool { Draw = 4, Line = 11, Square = 12, Oval = 13, Rounded = 14 };

Probe ProbeFor(Tool tool, const Path& path)
{
    const QPoint end = path.At(path.Moves());
    const QPoint start = path.At(0);
    switch (tool) {
    case Tool::Draw:
        return {QRect(end - QPoint(2, 2), QSize(5, 5)), Red};
    case Tool::Oval:
    case Tool::Rounded:
        // The right side, halfway down, lies on both.
        return {QRect(QPoint(end.x() - 1, (start.y() + end.y()) / 2 - 1), QSize(3, 3)), Black};
    default:
        return {QRect(end - QPoint(1, 1), QSize(3, 3)), Black};
    }
}

QPoint OnStrip(QPoint p) { return p + QPoint(Canvas.width() - WindowMap::Canvas.width(), 0); }

void DaubDrag(benchmark::State& state, Session* s, Tool tool)
{
    for (auto _ : state) {
        s->x.Place(s->daub.window, Frame);
        s->x.Click(OnStrip(WindowMap::ButtonCentre(int(tool))));
        s->x.Sync();
        WaitUntilIdle(s->daub.pid, 100ms, 10s);
        const Path path(s->drags++);
        const auto f = DragOnce(*s, s->daub, path, ProbeFor(tool, path));
        if (!f) {
            state.SkipWithError("the drag's last move did not reach the screen");
            return;
        }
        state.SetIterationTime(f->program);
        state.counters["server"] = f->server;
        state.counters["lag"] = f->lag;
    }
}

// Zoomed 32 times a drag crosses some 120 canvas pixels, drawing one at a time. The pixel under
// the last move must show red, but it may have been red from the lanes before: no lag is read.
void ZoomedDrag(benchmark::State& state, Session* s)
{
    for (auto _ : state) {
        s->x.Place(s->zoomed.window, Frame);
        s->x.Click(OnStrip(WindowMap::ButtonCentre(int(Tool::Draw))));
        s->x.Sync();
        WaitUntilIdle(s->zoomed.pid, 100ms, 10s);
        const Path path(s->drags++);
        const auto f = DragOnce(*s, s->zoomed, path, ProbeFor(Tool::Draw, path));
        if (!f) {
            state.SkipWithError("the drag's last move did not reach the screen");
            return;
        }
        state.SetIterationTime(f->program);
        state.counters["server"] = f->server;
    }
}

void BareDrag(benchmark::State& state, Session* s)
{
    for (auto _ : state) {
        s->x.Place(s->bare.window, Frame);
        WaitUntilIdle(s->bare.pid, 100ms, 10s);
        const auto f = DragOnce(*s, s->bare, Path(s->drags++), std::nullopt);
        if (!f) {
            state.SkipWithError("no processor times");
            return;
        }
        state.SetIterationTime(f->program);
        state.counters["server"] = f->server;
    }
}

// Bright red to draw with, so that what a drag leaves differs from the black preview, and the
// line width one press of `key` away from the item the line-width menu opens at.
void ChooseRedAndWidth(Session& s, pid_t pid, const char* key)
{
    s.x.Click(OnStrip(WindowMap::PaletteCell(WindowMap::BrightRed)));
    s.x.Click(QPoint(Canvas.width() + 22, 162));
    s.x.Sync();
    std::this_thread::sleep_for(500ms);
    s.x.Key(key);
    s.x.Key("Return");
    s.x.Sync();
    WaitUntilIdle(pid, 200ms, 10s);
}

// Red and the widest pen.
void SetUp(Session& s) { ChooseRedAndWidth(s, s.daub.pid, "Up"); }

// Red, the one-pixel pen, and 32 times about the canvas's corner with Ctrl+=; false
// when the title does not tell that level.
bool SetUpZoomed(Session& s)
{
    const Program& p = s.zoomed;
    s.x.Place(p.window, Frame);
    ChooseRedAndWidth(s, p.pid, "Down");
    s.x.Move(QPoint(1, 1));
    for (int step = 0; step < 9; ++step) {
        s.x.KeyWith("Control_L", "equal");
        s.x.Sync();
        WaitUntilIdle(p.pid, 100ms, 10s);
    }
    const std::string title = s.x.Title(p.window);
    return title.size() > 6 && title.compare(title.size() - 6, 6, " 3200%") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    Session s;
    if (!s.x.Connected()) {
        std::fprintf(stderr, "bench_pointer: no X server with XTest on DISPLAY\n");
        return 1;
    }
    const auto server = s.x.ServerPid();
    const QSize screen = s.x.ScreenSize();
    if (!server || screen.width() < Frame.width() || screen.height() < Frame.height()) {
        std::fprintf(stderr, "bench_pointer: needs a local X server of at least %dx%d\n",
                     Frame.width(), Frame.height());
        return 1;
    }
    s.server = *server;
    const auto daub = Start(s.x, DAUB_PROGRAM);
    const auto bare = Start(s.x, DAUB_BARE_WINDOW);
    const auto zoomed = Start(s.x, DAUB_PROGRAM);
    if (!daub || !bare || !zoomed || s.x.Geometry(daub->window).size() != Frame.size()) {
        std::fprintf(stderr, "bench_pointer: the windows did not come up at %dx%d\n",
                     Frame.width(), Frame.height());
        Stop(daub.value_or(Program{}));
        Stop(bare.value_or(Program{}));
        Stop(zoomed.value_or(Program{}));
        return 1;
    }
    s.daub = *daub;
    s.bare = *bare;
    s.zoomed = *zoomed;
    if (!SetUpZoomed(s)) {
        std::fprintf(stderr, "bench_pointer: the canvas did not zoom to 32 times\n");
        Stop(s.daub);
        Stop(s.bare);
        Stop(s.zoomed);
        return 1;
    }
    s.x.Place(s.daub.window, Frame);
    SetUp(s);

    const std::pair<const char*, Tool> tools[] = {{"Draw", Tool::Draw},
                                                  {"Line", Tool::Line},
                                                  {"Square", Tool::Square},
                                                  {"Oval", Tool::Oval},
                                                  {"Rounded", Tool::Rounded}};
    for (const auto& [name, tool] : tools)
        benchmark::RegisterBenchmark(name, DaubDrag, &s, tool)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Zoomed", ZoomedDrag, &s)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(7)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Bare", BareDrag, &s)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(7)
        ->Unit(benchmark::kMicrosecond);

    const int status = RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        const double frame = 1.0 / 60;
        std::vector<Row> rows{
            {"Program CPU per move, 1 kHz pointer, 3840 x 2160 window under Xvfb, Draw width 8 / "
             "bare window",
             SecondsOf(m, "Draw"), SecondsOf(m, "Bare"), U::Microseconds, "printed, aim <= 1.5"},
            {"X server CPU per move, the same / bare window", CounterOf(m, "Draw", "server"),
             CounterOf(m, "Bare", "server"), U::Microseconds, "printed"},
            {"Lag after the last move, Draw / a 60 Hz frame", CounterOf(m, "Draw", "lag"), frame,
             U::Milliseconds, "printed"},
        };
        rows.push_back({"Program CPU per move, Draw at width 1, zoomed 32 times, the same window / "
                        "bare window",
                        SecondsOf(m, "Zoomed"), SecondsOf(m, "Bare"), U::Microseconds, "<= 1.5"});
        rows.push_back({"X server CPU per move, the same / bare window", CounterOf(m, "Zoomed", "server"),
                        CounterOf(m, "Bare", "server"), U::Microseconds, "printed"});
        for (const char* tool : {"Line", "Square", "Oval", "Rounded"}) {
            const std::string t = tool;
            rows.push_back({"Program CPU per move, the same window, " + t + " preview / Draw",
                            SecondsOf(m, t), SecondsOf(m, "Draw"), U::Microseconds, "<= 1.5"});
            rows.push_back({"X server CPU per move, " + t + " preview / Draw",
                            CounterOf(m, t, "server"), CounterOf(m, "Draw", "server"),
                            U::Microseconds, "printed"});
            rows.push_back({"Lag after the last move, " + t + " preview / a 60 Hz frame",
                            CounterOf(m, t, "lag"), frame, U::Milliseconds, "printed"});
        }
        return rows;
    });
    Stop(s.daub);
    Stop(s.bare);
    Stop(s.zoomed);
    return status;
}
