// A drawing session in a real 3840 x 2160 window on an X server, a 1 kHz pointer through XTest
// drawing stroke after stroke: the program's processor time per move, all its threads counted,
// while it keeps copies of the drawing, against the same session in the same program with
// keeping turned off.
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
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr QSize Canvas{3840, 2160};
constexpr QRect Frame{0, 0, Canvas.width() + 54, Canvas.height()};
// A session: this many strokes, each along the canvas's diagonal at four pixels a move, with a
// short lift of the pen between them.
constexpr int Strokes = 8;
constexpr auto Lift = 200ms;
// Long enough after the last stroke for the copy it is owed to be taken and written.
constexpr auto Tail = 3500ms;

struct Session {
    XDriver x;
    Program keeping, notKeeping;
    int strokes = 0;
};

std::optional<Program> Start(XDriver& x, const std::vector<std::string>& variables)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    return Launch(x, DAUB_PROGRAM, envp.data(), Frame);
}

void Stop(const Program& p)
{
    if (p.pid <= 0)
        return;
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
}

QPoint OnStrip(QPoint p) { return p + QPoint(Canvas.width() - WindowMap::Canvas.width(), 0); }

// Bright red at the widest pen, Draw chosen.
void SetUp(XDriver& x, const Program& p)
{
    x.Place(p.window, Frame);
    x.Click(OnStrip(WindowMap::PaletteCell(WindowMap::BrightRed)));
    x.Click(QPoint(Canvas.width() + 22, 162));
    x.Sync();
    std::this_thread::sleep_for(500ms);
    x.Key("Up");
    x.Key("Return");
    x.Click(OnStrip(WindowMap::ButtonCentre(WindowMap::Draw)));
    x.Sync();
    WaitUntilIdle(p.pid, 200ms, 10s);
}

// One stroke from near the top-left corner along the diagonal, in one of a few lanes; its moves.
int Stroke(XDriver& x, int stroke)
{
    const QPointF from(40, 30 + 12 * (stroke % 8)), to(Canvas.width() - 120, Canvas.height() - 80);
    const QPointF way = to - from;
    const int moves = int(std::hypot(way.x(), way.y()) / 4);
    x.Move(from.toPoint());
    x.Press();
    const auto start = Clock::now();
    for (int i = 1; i <= moves; ++i) {
        std::this_thread::sleep_until(start + i * 1ms);
        x.Move((from + way * (double(i) / moves)).toPoint());
    }
    x.Release();
    x.Sync();
    return moves;
}

void DrawingSession(benchmark::State& state, Session* s, bool keeping)
{
    const Program& p = keeping ? s->keeping : s->notKeeping;
    for (auto _ : state) {
        s->x.Place(p.window, Frame);
        s->x.Sync();
        WaitUntilIdle(p.pid, 100ms, 10s);
        const auto before = CpuSeconds(p.pid);
        int moves = 0;
        for (int i = 0; i < Strokes; ++i) {
            moves += Stroke(s->x, s->strokes++);
            std::this_thread::sleep_for(Lift);
        }
        std::this_thread::sleep_for(Tail);
        WaitUntilIdle(p.pid, 100ms, 10s);
        const auto after = CpuSeconds(p.pid);
        if (!before || !after) {
            state.SkipWithError("no processor times");
            return;
        }
        state.SetIterationTime((*after - *before) / moves);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Session s;
    if (!s.x.Connected() || s.x.ScreenSize().width() < Frame.width() || s.x.ScreenSize().height() < Frame.height()) {
        std::fprintf(stderr, "bench_keepsession: needs an X server with XTest of at least %dx%d\n",
                     Frame.width(), Frame.height());
        return 1;
    }
    // The copies go to a folder of the benchmark's own.
    char state[] = "/tmp/daub-session-XXXXXX";
    if (!mkdtemp(state))
        return 1;
    const std::string folder = std::string("XDG_STATE_HOME=") + state;
    const auto keeping = Start(s.x, {folder});
    const auto notKeeping = Start(s.x, {folder, "DAUB_KEEP=off"});
    if (!keeping || !notKeeping) {
        std::fprintf(stderr, "bench_keepsession: the windows did not come up\n");
        Stop(keeping.value_or(Program{}));
        Stop(notKeeping.value_or(Program{}));
        return 1;
    }
    s.keeping = *keeping;
    s.notKeeping = *notKeeping;
    SetUp(s.x, s.keeping);
    SetUp(s.x, s.notKeeping);

    for (const bool keep : {true, false})
        benchmark::RegisterBenchmark(keep ? "Keeping" : "NotKeeping", DrawingSession, &s, keep)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMicrosecond);
    const int status = RunAndReport(argc, argv, [](const Medians& m) {
        return std::vector<Row>{
            {"Program CPU per move, drawing sessions of 8 strokes (about 10 s) on 3840 x 2160, "
             "keeping copies / keeping off",
             SecondsOf(m, "Keeping"), SecondsOf(m, "NotKeeping"), Row::Unit::Microseconds, "<= 1.1"},
        };
    });
    Stop(s.keeping);
    Stop(s.notKeeping);
    std::filesystem::remove_all(state);
    return status;
}
