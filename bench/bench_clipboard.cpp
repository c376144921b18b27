#include "Answers.h"
#include "Report.h"
#include "Showing.h"
#include "app/Form1.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr QSize Large(3840, 2160);

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Something like a photograph: smooth gradients with grain, as the file benchmarks use.
QImage Photo()
{
    QImage image(Large, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random() & 7);
            line[x] = qRgb((x / 16 + grain) & 255, (y / 16 + grain) & 255, ((x + y) / 32) & 255);
        }
    }
    return image;
}

struct Paths {
    QTemporaryDir folder;
    QString png = folder.filePath("photo.png");
};
Paths& Files()
{
    static Paths paths;
    return paths;
}

// A window whose canvas is 3840 x 2160 and holds the photograph, its dialogs answered at once.
struct Window {
    Answers dialogs;
    Form1 form{dialogs};

    bool Ready(benchmark::State& state)
    {
        if (!ShowWithCanvas(form, Large)) {
            state.SkipWithError("the canvas did not take the size asked for");
            return false;
        }
        form.OpenDropped(Files().png);
        form.ui().Picture1->FlushFrame();
        return Told(state);
    }
    bool Told(benchmark::State& state)
    {
        if (dialogs.message.isEmpty())
            return true;
        state.SkipWithError(qPrintable(dialogs.message));
        return false;
    }
};

// Ctrl+C's command, until the window is free again. A copy after a copy writes over the memory
// of the one before; a copy into fresh memory, as the first of a session is, is timed apart:
// the clipboard drops the copy before, and the memory it held goes back to the system.
void Copy(benchmark::State& state, bool fresh)
{
    Window w;
    if (!w.Ready(state))
        return;
    w.form.Copy();
    for (auto _ : state) {
        if (fresh) {
            QGuiApplication::clipboard()->clear();
            malloc_trim(0);
        }
        const auto start = Clock::now();
        w.form.Copy();
        state.SetIterationTime(Since(start));
    }
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    if (!copied || qvariant_cast<QImage>(copied->imageData()).size() != Large)
        state.SkipWithError("the clipboard does not hold the canvas");
}

// The limit: one memcpy of the canvas image into memory that holds a copy already.
void Memcpy(benchmark::State& state)
{
    Window w;
    if (!w.Ready(state))
        return;
    const QImage& canvas = w.form.document().surface().Buffer();
    std::vector<uchar> copy(std::size_t(canvas.sizeInBytes()), 1);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::memcpy(copy.data(), canvas.constBits(), copy.size());
        benchmark::ClobberMemory();
        state.SetIterationTime(Since(start));
    }
}

// Ctrl+V's command with the PNG file's bytes on the clipboard, as another program offers them.
void Paste(benchmark::State& state)
{
    Window w;
    if (!w.Ready(state))
        return;
    QFile file(Files().png);
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("cannot read the PNG");
    auto* offered = new QMimeData; // the clipboard owns it
    offered->setData("image/png", file.readAll());
    QGuiApplication::clipboard()->setMimeData(offered);
    for (auto _ : state) {
        const auto start = Clock::now();
        w.form.Paste();
        state.SetIterationTime(Since(start));
    }
    w.Told(state);
}

// The limit: Open of the same file, as the open dialog chooses it.
void Open(benchmark::State& state)
{
    Window w;
    if (!w.Ready(state))
        return;
    w.dialogs.path = Files().png;
    for (auto _ : state) {
        const auto start = Clock::now();
        w.form.Toolbar1_ButtonClick(Toolbar::LoadButton);
        state.SetIterationTime(Since(start));
    }
    w.Told(state);
}

// Ctrl+Shift+S's command, replacing the PNG it wrote the time before.
void Export(benchmark::State& state)
{
    Window w;
    if (!w.Ready(state))
        return;
    w.dialogs.path = Files().folder.filePath("exported.png");
    w.dialogs.replace = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        w.form.Export();
        state.SetIterationTime(Since(start));
    }
    w.Told(state);
}

// The limit: Qt's writer of the same pixels at the same compression into a new file, which is
// synced and renamed over the one before.
void Writer(benchmark::State& state)
{
    Window w;
    if (!w.Ready(state))
        return;
    const QImage pixels = w.form.document().surface().Image();
    const QString temporary = Files().folder.filePath("writer.tmp");
    const QByteArray path = QFile::encodeName(Files().folder.filePath("writer.png"));
    for (auto _ : state) {
        const auto start = Clock::now();
        QFile file(temporary);
        bool written = file.open(QIODevice::WriteOnly);
        QImageWriter writer(&file, "png");
        writer.setQuality(-1);
        written = written && writer.write(pixels) && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (!written || std::rename(QFile::encodeName(temporary).constData(), path.constData()) != 0)
            state.SkipWithError("the writer failed");
        state.SetIterationTime(Since(start));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!Files().folder.isValid() || !QImageWriter(Files().png, "png").write(Photo())) {
        std::fprintf(stderr, "bench_clipboard: cannot write %s\n", qPrintable(Files().png));
        return 1;
    }
    const auto add = [](const char* name, auto function, int iterations, int repetitions) {
        return benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMillisecond);
    };
    add("Copy", [](benchmark::State& s) { Copy(s, false); }, 20, 15);
    add("CopyFresh", [](benchmark::State& s) { Copy(s, true); }, 5, 15);
    add("Memcpy", Memcpy, 20, 15);
    add("Paste", Paste, 3, 11);
    add("Open", Open, 3, 11);
    add("Export", Export, 1, 7);
    add("Writer", Writer, 1, 7);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        return std::vector<Row>{
            {"Ctrl+C of a 3840 x 2160 canvas, time the window is busy / a memcpy of the canvas image",
             SecondsOf(m, "Copy"), SecondsOf(m, "Memcpy"), U::Milliseconds, "<= 1.0"},
            {"Ctrl+C into fresh memory, as the first of a session / a memcpy of the canvas image",
             SecondsOf(m, "CopyFresh"), SecondsOf(m, "Memcpy"), U::Milliseconds, "printed"},
            {"Paste of a 3840 x 2160 PNG / Open of the same PNG file", SecondsOf(m, "Paste"),
             SecondsOf(m, "Open"), U::Milliseconds, "<= 1.2"},
            {"Export of a 3840 x 2160 canvas as PNG / QImageWriter at the same compression, fsync and rename",
             SecondsOf(m, "Export"), SecondsOf(m, "Writer"), U::Milliseconds, "<= 1.2"},
        };
    });
}
