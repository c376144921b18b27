// A zoomed canvas on the offscreen platform: a zoom step and a wheel's scroll step, each to the
// frame painted, against one full repaint of the same window at 1:1; and the memory a process
// holds once zoomed 32 times, against the same process kept at 1:1.
#include "Answers.h"
#include "ChildOutput.h"
#include "Report.h"
#include "app/Form1.h"
#include "view/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>


#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>


namespace {

constexpr QSize Large{3840, 2160};
constexpr int BandWidth = 54; // the right-hand band beside the canvas

// A started window whose canvas is 3840 x 2160, something drawn on it, its first frame done.
struct Window {
    Answers dialogs;
    Form1 form{dialogs};
    Canvas& canvas = *form.ui().Picture1;
    bool ok = false;

    Window()
    {
        form.Form_Load(QString());
        form.show();
        form.resize(Large + QSize(BandWidth, 0));
        QElapsedTimer waited;
        waited.start();
        const auto ready = [this] {
            return canvas.surface().Size() == Large && form.windowHandle()
                   && form.windowHandle()->isExposed();
        };
        while (!ready() && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        ok = ready();
        form.Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Oval));
        form.Picture1_MouseDown(1, 0, 100, 80);
        form.Picture1_MouseMove(1, 0, 3700, 2000);
        form.Picture1_MouseUp(1, 0, 3700, 2000);
        Repaint();
    }
    void Repaint()
    {
        canvas.update();
        canvas.FlushFrame();
    }
    void ZoomTo(int level)
    {
        while (form.Zoom() < level)
            form.ZoomKey(1);
        canvas.FlushFrame();
    }
};

void FullRepaint(benchmark::State& state, int level)
{
    Window w;
    if (!w.ok)
        return state.SkipWithError("the canvas did not take the size asked for");
    w.ZoomTo(level);
    for (auto _ : state)
        w.Repaint();
}

// Up through the levels to 32 times and down again to 1:1, a frame painted after each step.
void ZoomStep(benchmark::State& state)
{
    Window w;
    if (!w.ok)
        return state.SkipWithError("the canvas did not take the size asked for");
    int direction = 1;
    for (auto _ : state) {
        if ((direction > 0 && w.form.Zoom() == 32) || (direction < 0 && w.form.Zoom() == 1))
            direction = -direction;
        w.form.ZoomKey(direction);
        w.canvas.FlushFrame();
    }
}

// One notch of the wheel at a time, down then up again, a frame painted after each.
void ScrollStep(benchmark::State& state, int level)
{
    Window w;
    if (!w.ok)
        return state.SkipWithError("the canvas did not take the size asked for");
    w.ZoomTo(level);
    const QPointF at(w.canvas.width() / 2.0, w.canvas.height() / 2.0);
    int notch = -120;
    for (auto _ : state) {
        w.form.Picture1_Wheel(QPoint(0, notch), QPoint(), 0, at);
        w.canvas.FlushFrame();
        notch = -notch;
    }
}

long StatusKib(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long kib = 0;
    while (status >> name) {
        if (name == key && status >> kib)
            return kib;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// In a process of its own: the window zoomed to the level through every level on the way, a
// full frame at each and at a few scroll steps, and what the process then holds.
int MemoryAt(int level)
{
    Window w;
    if (!w.ok)
        return 1;
    for (int step = 1; step < level; step = w.form.Zoom()) {
        w.form.ZoomKey(1);
        w.canvas.FlushFrame();
    }
    for (int i = 0; i < 8; ++i) {
        w.form.Picture1_Wheel(QPoint(i % 2 ? 120 : -120, -120), QPoint(), 0, QPointF(100, 100));
        w.canvas.FlushFrame();
        w.Repaint();
    }
    QCoreApplication::processEvents();
    std::printf("%ld %ld\n", StatusKib("VmRSS:"), StatusKib("VmHWM:"));
    return 0;
}

void Memory(benchmark::State& state, int level)
{
    const std::string self = "/proc/self/exe", option = "--memory-at=" + std::to_string(level);
    for (auto _ : state) {
        const ChildOutput child = RunChild({self, option}, 60000);
        long resident = 0, peak = 0;
        if (!child.spoke || std::sscanf(child.text.c_str(), "%ld %ld", &resident, &peak) != 2 || child.status != 0)
            return state.SkipWithError("the measuring process failed");
        state.SetIterationTime(1e-3);
        state.counters["resident"] = double(resident) * 1024;
        state.counters["peak"] = double(peak) * 1024;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--memory-at=", 12) == 0) {
            int one = 1;
            QApplication app(one, argv);
            return MemoryAt(std::atoi(argv[i] + 12));
        }
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Repaint/1:1", FullRepaint, 1)->Iterations(40)->Repetitions(15)->Unit(benchmark::kMillisecond);
    // The repaint alone at a few levels, for a look at where a step's time goes.
    if (qEnvironmentVariableIsSet("DAUB_ZOOM_REPAINTS"))
        for (const int level : {2, 3, 8, 32})
            benchmark::RegisterBenchmark(("Repaint/" + std::to_string(level)).c_str(), FullRepaint, level)
                ->Iterations(40)
                ->Repetitions(15)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ZoomStep", ZoomStep)->Iterations(36)->Repetitions(15)->Unit(benchmark::kMillisecond);
    for (const int level : {2, 32})
        benchmark::RegisterBenchmark(("Scroll/" + std::to_string(level)).c_str(), ScrollStep, level)
            ->Iterations(40)
            ->Repetitions(15)
            ->Unit(benchmark::kMillisecond);
    for (const int level : {1, 32})
        benchmark::RegisterBenchmark(("Memory/" + std::to_string(level)).c_str(), Memory, level)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        Row resident{"Resident memory zoomed 32 times on a 3840 x 2160 canvas / at 1:1",
                     CounterOf(m, "Memory/32", "resident"), CounterOf(m, "Memory/1", "resident"),
                     U::MiB, "<= +2 MiB"};
        resident.difference = true;
        Row peak{"Peak resident memory, the same / at 1:1", CounterOf(m, "Memory/32", "peak"),
                 CounterOf(m, "Memory/1", "peak"), U::MiB, "printed"};
        peak.difference = true;
        return std::vector<Row>{
            {"A zoom step, 3840 x 2160 window, to the frame painted / one full repaint at 1:1",
             SecondsOf(m, "ZoomStep"), SecondsOf(m, "Repaint/1:1"), U::Milliseconds, "<= 1.5"},
            {"A wheel scroll step zoomed 2 times, to the frame painted / one full repaint at 1:1",
             SecondsOf(m, "Scroll/2"), SecondsOf(m, "Repaint/1:1"), U::Milliseconds, "<= 1.0"},
            {"A wheel scroll step zoomed 32 times, to the frame painted / one full repaint at 1:1",
             SecondsOf(m, "Scroll/32"), SecondsOf(m, "Repaint/1:1"), U::Milliseconds, "<= 1.0"},
            resident,
            peak,
        };
    });
}
