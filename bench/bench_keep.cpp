// The kept copy of a 3840 x 2160 canvas: what taking it costs the window, what writing it costs
// the writer's thread, and what a close with an unsaved canvas costs until the process has ended;
// each beside what no copy can beat.
#include "Answers.h"
#include "ChildOutput.h"
#include "Report.h"
#include "Showing.h"
#include "app/Form1.h"
#include "app/Keeper.h"
#include "view/Canvas.h"
#include "files/StateFolder.h"
#include "files/keep/KeptFile.h"
#include "files/keep/Mirror.h"
#include "files/keep/Slots.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace {

using Clock = std::chrono::steady_clock;
constexpr QSize Large{3840, 2160};
const std::size_t CanvasBytes = std::size_t(Large.width()) * Large.height() * 4;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A window of the canvas's size, keeping copies or not, with Draw chosen.
struct Window {
    Answers dialogs;
    std::unique_ptr<Form1> form;

    explicit Window(bool keep)
    {
        if (!keep)
            qputenv("DAUB_KEEP", "off");
        form = std::make_unique<Form1>(dialogs);
        qunsetenv("DAUB_KEEP");
        ShowWithCanvas(*form, Large);
        form->keeper().SetDelay(std::chrono::hours(1));
        form->Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    }
    int strokes = 0, fills = 0;

    // What the last steps asked of the screen is done, so that no step pays for another's.
    void Painted() const
    {
        QCoreApplication::processEvents();
        form->ui().Picture1->FlushFrame();
    }

    bool Ready() const { return form->document().surface().Size() == Large; }

    // A stroke along the canvas's diagonal in one of eight lanes, black and red by turns of
    // the eight, so that each changes the pixels it covers.
    void Stroke(int steps = 1100)
    {
        const int lane = strokes++;
        form->Picture2_MouseDown(1, 0, 165, lane / 8 % 2 ? 1170 : 90);
        const float y0 = 30.0f + 12.0f * float(lane % 8);
        form->Picture1_MouseDown(1, 0, 40, y0);
        for (int step = 1; step <= steps; ++step)
            form->Picture1_MouseMove(1, 0, 40.0f + 3.45f * float(step), y0 + 1.9f * float(step));
        form->Picture1_MouseUp(1, 0, 40.0f + 3.45f * float(steps), y0 + 1.9f * float(steps));
    }
    // A fill of the whole canvas in another colour each time: every pixel changes.
    void FillAll()
    {
        form->Picture2_MouseDown(1, 0, 165 + 330, fills++ % 2 ? 1170 : 1350); // magenta, white
        form->Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Fill));
        form->Picture1_MouseDown(1, 0, 100, 100);
        form->Picture1_MouseUp(1, 0, 100, 100);
        form->Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    }
};

Window* keeping = nullptr;
Window* notKeeping = nullptr;

// The window's part of a copy after a stroke across the canvas: the handler's time only.
void CopyAfterStroke(benchmark::State& state)
{
    for (auto _ : state) {
        keeping->Stroke();
        keeping->Painted();
        keeping->form->keeper().Settle(); // the writer has made room already
        const auto start = Clock::now();
        keeping->form->keeper().TakeCopy();
        state.SetIterationTime(Since(start));
        keeping->form->keeper().Settle();
    }
}

// The same after a fill that changed every pixel: all of the canvas is copied.
void CopyAfterFill(benchmark::State& state)
{
    for (auto _ : state) {
        keeping->FillAll();
        keeping->Painted();
        keeping->form->keeper().Settle();
        const auto start = Clock::now();
        keeping->form->keeper().TakeCopy();
        state.SetIterationTime(Since(start));
        keeping->form->keeper().Settle();
    }
}

// A stroke right after a copy was taken, while the writer writes it; and the same stroke in a
// window that keeps nothing.
void StrokeAfterCopy(benchmark::State& state, bool keep)
{
    Window& w = keep ? *keeping : *notKeeping;
    for (auto _ : state) {
        w.Stroke(200);
        w.Painted();
        if (keep) {
            w.form->keeper().Settle();
            w.form->keeper().TakeCopy();
        }
        const auto start = Clock::now();
        w.Stroke(200);
        state.SetIterationTime(Since(start));
        w.Painted();
        if (keep)
            w.form->keeper().Settle();
    }
}

// The limit of a copy: one memcpy of the canvas image into memory already mapped.
void Memcpy(benchmark::State& state)
{
    std::vector<unsigned char> from(CanvasBytes, 0x5a), to(CanvasBytes, 0);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), CanvasBytes);
        benchmark::DoNotOptimize(to.data());
        state.SetIterationTime(Since(start));
    }
}

// What the writer's thread does with a copy: write it from the window's copy of the canvas
// beside the last, sync, rename, sync the folder.
void WriteCopy(benchmark::State& state)
{
    Surface canvas(Large);
    Mirror copy;
    if (!copy.Update(canvas))
        return state.SkipWithError("no memory for the copy");
    const QImage pixels = copy.Image();
    int error = 0;
    Slot slot = Slot::Create(error);
    const KeptInfo info{"Untitled 1", Large, 0};
    for (auto _ : state) {
        const auto start = Clock::now();
        if ((error = slot.Write(pixels, info)))
            state.SkipWithError(std::strerror(error));
        state.SetIterationTime(Since(start));
    }
    slot.Remove();
}

// The limit: fwrite of as many bytes to a new file in the same folder, fsync, rename over the last.
void Durable(benchmark::State& state, std::size_t bytes)
{
    const std::vector<char> data(bytes, 'x');
    const QByteArray folder = StateFolder();
    const QByteArray temporary = folder + "/durable.tmp", path = folder + "/durable.bmp";
    for (auto _ : state) {
        const auto start = Clock::now();
        std::FILE* file = std::fopen(temporary.constData(), "wb");
        bool done = file && std::fwrite(data.data(), 1, data.size(), file) == data.size()
                    && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
        if (file)
            done = std::fclose(file) == 0 && done;
        if (!done || std::rename(temporary.constData(), path.constData()) != 0)
            state.SkipWithError("the durable write failed");
        state.SetIterationTime(Since(start));
    }
    std::remove(path.constData());
}

// From the close of a window with an unsaved canvas until its process has ended; and the
// limit, from the start of a durable write of the same bytes until that process has ended.
void CloseToEnd(benchmark::State& state, const char* mode)
{
    for (auto _ : state) {
        std::vector<std::string> argv{DAUB_KEEP_CLOSE};
        if (mode)
            argv.emplace_back(mode);
        const ChildOutput child = RunChild(argv, 60000);
        long long closing = 0;
        if (!child.spoke || std::sscanf(child.text.c_str(), "closing %lld", &closing) != 1
            || !WIFEXITED(child.status) || WEXITSTATUS(child.status))
            return state.SkipWithError("the window did not close as asked");
        const auto ended = std::chrono::nanoseconds(child.ended.time_since_epoch()).count();
        state.SetIterationTime(double(ended - closing) * 1e-9);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The copies go to a folder of the benchmark's own, never the user's.
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QApplication app(argc, argv);
    Window on(true), off(false);
    if (!on.Ready() || !off.Ready() || !MakeFolder(StateFolder()).IsOpen()) {
        std::fprintf(stderr, "bench_keep: no %dx%d window, or no state folder\n", Large.width(), Large.height());
        return 1;
    }
    keeping = &on;
    notKeeping = &off;
    // The first copy of a window copies the whole canvas; those measured copy what changed.
    on.Stroke();
    on.form->keeper().Settle();
    on.form->keeper().TakeCopy();
    on.form->keeper().Settle();
    const std::size_t copyBytes = std::size_t(KeptFileBytes(Large, 10));
    const auto manual = [](benchmark::internal::Benchmark* b, int repetitions) {
        b->UseManualTime()->Iterations(1)->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
    };
    manual(benchmark::RegisterBenchmark("CopyAfterStroke", CopyAfterStroke), 21);
    manual(benchmark::RegisterBenchmark("CopyAfterFill", CopyAfterFill), 11);
    manual(benchmark::RegisterBenchmark("StrokeKeeping", StrokeAfterCopy, true), 21);
    manual(benchmark::RegisterBenchmark("StrokeNotKeeping", StrokeAfterCopy, false), 21);
    manual(benchmark::RegisterBenchmark("Memcpy", Memcpy), 21);
    manual(benchmark::RegisterBenchmark("Write", WriteCopy), 9);
    manual(benchmark::RegisterBenchmark("Durable", Durable, copyBytes), 9);
    manual(benchmark::RegisterBenchmark("Close", CloseToEnd, nullptr), 9);
    manual(benchmark::RegisterBenchmark("DurableToEnd", CloseToEnd, "durable"), 9);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        return std::vector<Row>{
            {"Copy taken by the window after a stroke across 3840 x 2160 / one memcpy of the canvas image",
             SecondsOf(m, "CopyAfterStroke"), SecondsOf(m, "Memcpy"), U::Milliseconds,
             "<= 1.0, never while a button is held"},
            {"Copy taken by the window after a fill of every pixel / one memcpy of the canvas image",
             SecondsOf(m, "CopyAfterFill"), SecondsOf(m, "Memcpy"), U::Milliseconds, "<= 1.0"},
            {"The next stroke, while the copy is written / the same stroke keeping nothing",
             SecondsOf(m, "StrokeKeeping"), SecondsOf(m, "StrokeNotKeeping"), U::Milliseconds,
             "printed: no copy forced"},
            {"Writing the copy of 3840 x 2160 / fwrite + fsync + rename of the same bytes",
             SecondsOf(m, "Write"), SecondsOf(m, "Durable"), U::Milliseconds, "<= 1.2"},
            {"Close with 3840 x 2160 unsaved, to the process ended / fwrite + fsync + rename of its "
             "bytes, to that process ended",
             SecondsOf(m, "Close"), SecondsOf(m, "DurableToEnd"), U::Milliseconds, "<= 1.2"},
        };
    });
}
