#include "Answers.h"
#include "Report.h"
#include "Showing.h"
#include "app/Form1.h"
#include "core/Document.h"
#include "core/History.h"
#include "surface/Journal.h"
#include "surface/Surface.h"
#include "view/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FillSide = 4096;
constexpr QSize Large(3840, 2160);

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every byte the process holds from malloc, whoever asked: the history's vectors, its masks and
// its images alike.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The pages of the process that are in memory, as the kernel counts them.
std::size_t Resident()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

// A curve that sweeps the whole large canvas in steps of about four pixels, so that a stroke
// keeps reaching pixels it has not touched.
QPointF SweepPoint(int step)
{
    const double t = step * 4.0 / 2000.0;
    return {1920 + 1800 * std::sin(t * 1.0), 1080 + 1000 * std::sin(t * 1.618)};
}

// Draw move steps at width 8 on a 3840 x 2160 window, the handler and the repaint, with the
// journal attached or not; a stroke ends and a new one starts every 100 moves, as a hand lifts.
void DrawStep(benchmark::State& state, bool recording)
{
    Answers dialogs;
    Form1 form(dialogs);
    if (!ShowWithCanvas(form, Large)) {
        state.SkipWithError("the canvas did not take the size asked for");
        return;
    }
    Surface& surface = form.document().surface();
    Journal* journal = surface.GetJournal();
    if (!recording)
        surface.SetJournal(nullptr);
    form.Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    form.pt_Click(8);
    int step = 0;
    const auto move = [&] {
        if (step % 100 == 0) {
            const QPointF at = SweepPoint(step);
            form.Picture1_MouseUp(1, 0, float(at.x()), float(at.y()));
            form.Picture1_MouseDown(1, 0, float(at.x()), float(at.y()));
        }
        const QPointF p = SweepPoint(++step);
        form.Picture1_MouseMove(1, 0, float(p.x()), float(p.y()));
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 300; ++i) // the resize has just written the whole image: warm it
        move();
    for (auto _ : state)
        move();
    surface.SetJournal(journal);
}

// The fill of a blank 4096 x 4096 canvas, with the journal and its step or without.
void FillBlank(benchmark::State& state, bool recording)
{
    Surface canvas(QSize(FillSide, FillSide));
    Journal journal;
    canvas.SetFillStyle(Surface::Solid);
    canvas.SetFillColor(RGB(255, 0, 0));
    const QImage blank = canvas.Image().copy();
    for (auto _ : state) {
        canvas.SetPicture(blank);
        canvas.TakeDirty();
        canvas.SetJournal(recording ? &journal : nullptr);
        const auto start = Clock::now();
        const bool filled = canvas.ExtFloodFill(0, 0, White);
        const Changes step = recording ? journal.TakeStep(canvas.Buffer()) : Changes();
        state.SetIterationTime(Since(start));
        canvas.SetJournal(nullptr);
        if (!filled || (recording && step.Empty()))
            state.SkipWithError("the fill did not happen");
    }
}

// Undo then redo of that fill.
void UndoRedoFill(benchmark::State& state)
{
    Surface canvas(QSize(FillSide, FillSide));
    Journal journal;
    canvas.SetJournal(&journal);
    canvas.SetFillStyle(Surface::Solid);
    canvas.SetFillColor(RGB(255, 0, 0));
    canvas.ExtFloodFill(0, 0, White);
    History history;
    history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
    QString name;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool done = history.Undo(canvas, name) && history.Redo(canvas, name);
        state.SetIterationTime(Since(start));
        canvas.TakeDirty();
        if (!done || canvas.Point(FillSide - 1, FillSide - 1) != RGB(255, 0, 0))
            state.SkipWithError("undo and redo did not happen");
    }
}

// The limit: two memcpy of the canvas image.
void TwoMemcpy(benchmark::State& state)
{
    QImage a(FillSide, FillSide, QImage::Format_RGB32), b(FillSide, FillSide, QImage::Format_RGB32);
    a.fill(0xFFFFFFFF);
    b.fill(0xFFFF0000);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::memcpy(b.bits(), a.constBits(), std::size_t(a.sizeInBytes()));
        std::memcpy(a.bits(), b.constBits(), std::size_t(a.sizeInBytes()));
        benchmark::ClobberMemory();
        state.SetIterationTime(Since(start));
    }
}

// What the history holds after 100 short strokes, each within 32 x 32 pixels, against the bytes
// of their bounding rectangles.
void ShortStrokes(benchmark::State& state)
{
    for (auto _ : state) {
        Surface canvas(Large);
        canvas.SetDrawWidth(3);
        Journal journal;
        History history;
        std::mt19937 random(11);
        std::uniform_real_distribution<double> where(40, 3800), inside(0, 28);
        const std::size_t before = HeapInUse();
        canvas.SetJournal(&journal);
        double bounds = 0;
        for (int i = 0; i < 100; ++i) {
            const double x = where(random), y = std::fmod(where(random), 2100);
            QPointF last(x + inside(random), y + inside(random));
            canvas.TakeDirty();
            for (int k = 0; k < 6; ++k) {
                const QPointF next(x + inside(random), y + inside(random));
                canvas.Line(last.x(), last.y(), next.x(), next.y());
                last = next;
            }
            const QRect stroke = canvas.TakeDirty();
            bounds += double(stroke.width()) * stroke.height() * 4;
            history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        }
        state.counters["held"] = double(HeapInUse() - before);
        state.counters["bounds"] = bounds;
        state.counters["counted"] = double(history.Bytes());
    }
}

// What the history holds after one fill of a blank 4096 x 4096 canvas.
void OneFill(benchmark::State& state)
{
    for (auto _ : state) {
        Surface canvas(QSize(FillSide, FillSide));
        Journal journal;
        History history;
        canvas.SetFillStyle(Surface::Solid);
        canvas.SetFillColor(RGB(255, 0, 0));
        const std::size_t before = HeapInUse();
        canvas.SetJournal(&journal);
        canvas.ExtFloodFill(0, 0, White);
        history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        state.counters["held"] = double(HeapInUse() - before);
        state.counters["counted"] = double(history.Bytes());
    }
}

// Sixty pictures opened on a 640 x 480 canvas, the window grown to 3840 x 2160, and every Open
// undone: what the history counts, what malloc holds and what the process gained in memory.
void OpensUndoneAfterGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const std::size_t heap = HeapInUse(), resident = Resident();
        Document document(QSize(640, 480));
        for (int i = 0; i < 60; ++i) {
            QImage picture(640, 480, QImage::Format_RGB32);
            picture.fill(qRgb(i * 4, 255 - i * 4, 128));
            document.ReplacePicture(std::move(picture), QStringLiteral("picture %1.png").arg(i));
        }
        document.surface().Resize(Large);
        for (int i = 0; i < 60; ++i)
            document.Undo();
        if (document.history().CanUndo())
            state.SkipWithError("an Open was not undone");
        state.counters["counted"] = double(document.history().Bytes());
        state.counters["held"] = double(HeapInUse() - heap);
        state.counters["resident"] = double(Resident() - resident);
    }
}

// The canvas grown from 640 x 480 to 3840 x 2160 a pixel at a time, each side until it is there.
void GrowStepByStep(benchmark::State& state)
{
    for (auto _ : state) {
        Surface canvas(QSize(640, 480));
        (void)canvas.Buffer(); // drawn on: its pixels are laid down, as after the first stroke
        malloc_trim(0); // memory the last lap freed goes back, so that no lap starts warm
        const std::size_t resident = Resident();
        const auto start = Clock::now();
        QSize size(640, 480);
        while (size != Large) {
            size = QSize(std::min(size.width() + 1, Large.width()), std::min(size.height() + 1, Large.height()));
            canvas.Resize(size);
        }
        state.SetIterationTime(Since(start));
        state.counters["resident"] = double(Resident()) - double(resident);
        state.counters["image"] = double(canvas.Buffer().sizeInBytes());
    }
}

// The limit: one resize to the final size.
void GrowAtOnce(benchmark::State& state)
{
    for (auto _ : state) {
        Surface canvas(QSize(640, 480));
        (void)canvas.Buffer();
        malloc_trim(0);
        const std::size_t resident = Resident();
        const auto start = Clock::now();
        canvas.Resize(Large);
        state.SetIterationTime(Since(start));
        state.counters["resident"] = double(Resident()) - double(resident);
        state.counters["image"] = double(canvas.Buffer().sizeInBytes());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const bool recording : {true, false})
        benchmark::RegisterBenchmark(recording ? "DrawRecorded" : "DrawUnrecorded", DrawStep, recording)
            ->Iterations(500)
            ->Repetitions(21)
            ->Unit(benchmark::kMicrosecond);
    for (const bool recording : {true, false})
        benchmark::RegisterBenchmark(recording ? "FillRecorded" : "FillUnrecorded", FillBlank, recording)
            ->UseManualTime()
            ->Iterations(2)
            ->Repetitions(15)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("UndoRedoFill", UndoRedoFill)->UseManualTime()->Iterations(2)->Repetitions(15);
    benchmark::RegisterBenchmark("TwoMemcpy", TwoMemcpy)->UseManualTime()->Iterations(2)->Repetitions(15);
    benchmark::RegisterBenchmark("ShortStrokes", ShortStrokes)->Iterations(1)->Repetitions(3);
    benchmark::RegisterBenchmark("OneFill", OneFill)->Iterations(1)->Repetitions(3);
    benchmark::RegisterBenchmark("OpensUndoneAfterGrowth", OpensUndoneAfterGrowth)->Iterations(1)->Repetitions(3);
    benchmark::RegisterBenchmark("GrowStepByStep", GrowStepByStep)->UseManualTime()->Iterations(1)->Repetitions(9);
    benchmark::RegisterBenchmark("GrowAtOnce", GrowAtOnce)->UseManualTime()->Iterations(1)->Repetitions(9);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        const double strokesBounds = CounterOf(m, "ShortStrokes", "bounds");
        const double budget = double(History::Budget);
        const double budgetAndCanvas = budget + double(Large.width()) * Large.height() * 4;
        return std::vector<Row>{
            {"Draw move step, width 8, 3840 x 2160, history on / off", SecondsOf(m, "DrawRecorded"),
             SecondsOf(m, "DrawUnrecorded"), U::Microseconds, "<= 1.1"},
            {"Fill, blank 4096 x 4096, history on / off", SecondsOf(m, "FillRecorded"),
             SecondsOf(m, "FillUnrecorded"), U::Milliseconds, "<= 1.5"},
            {"Undo then redo of that fill / two memcpy of the canvas", SecondsOf(m, "UndoRedoFill"),
             SecondsOf(m, "TwoMemcpy"), U::Milliseconds, "<= 3"},
            {"History after 100 short strokes on 3840 x 2160 / their bounding rectangles",
             CounterOf(m, "ShortStrokes", "held"), strokesBounds, U::MiB, "<= 2, plus at most 1 MiB"},
            {"History after one fill of a blank 4096 x 4096 / the canvas image",
             CounterOf(m, "OneFill", "held"), double(FillSide) * FillSide * 4, U::MiB, "<= 0.0625"},
            {"History after 60 Opens on 640 x 480, a growth to 3840 x 2160 and 60 undos / its budget",
             CounterOf(m, "OpensUndoneAfterGrowth", "counted"), budget, U::MiB, "<= 1"},
            {"All malloc holds after the same / the budget and the 3840 x 2160 canvas",
             CounterOf(m, "OpensUndoneAfterGrowth", "held"), budgetAndCanvas, U::MiB, "<= 1"},
            {"Resident memory gained over the same / the budget and the canvas",
             CounterOf(m, "OpensUndoneAfterGrowth", "resident"), budgetAndCanvas, U::MiB, "<= 1"},
            {"Growing the canvas from 640 x 480 to 3840 x 2160 in 1-pixel steps / one resize",
             SecondsOf(m, "GrowStepByStep"), SecondsOf(m, "GrowAtOnce"), U::Milliseconds, "<= 3"},
            {"Resident memory gained by the same growth / by the one resize", CounterOf(m, "GrowStepByStep", "resident"),
             CounterOf(m, "GrowAtOnce", "resident"), U::MiB, "printed"},
            {"The canvas image after the same growth, room included / after the one resize",
             CounterOf(m, "GrowStepByStep", "image"), CounterOf(m, "GrowAtOnce", "image"), U::MiB, "printed"},
        };
    });
}
