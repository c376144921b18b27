#include "Answers.h"
#include "Report.h"
#include "files/OpenSave.h"
#include "core/CommonDialog.h"
#include "core/Document.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr int Side = 4096;

// Something like a photograph for the encoders: smooth gradients with grain.
QImage Photo()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < Side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const int grain = int(random() & 7);
            line[x] = qRgb((x / 16 + grain) & 255, (y / 16 + grain) & 255, ((x + y) / 32) & 255);
        }
    }
    return image;
}

// The Save and Open commands, with the dialog answered at once.
struct Commands {
    Answers dialogs;
    CommonDialog cd{dialogs};
    Document document{QSize(Side, Side)};

    void Run(FileOutcome (*command)(FileContext&), const QString& path, benchmark::State& state)
    {
        dialogs.path = path;
        FileContext files{nullptr, cd, dialogs, document};
        const FileOutcome outcome = command(files);
        if (!outcome.message.isEmpty())
            state.SkipWithError(qPrintable(outcome.message));
        else if (!dialogs.message.isEmpty())
            state.SkipWithError(qPrintable(dialogs.message));
    }
};

void Save(benchmark::State& state, QString folder)
{
    Commands commands;
    commands.document.StartWith(Photo());
    for (auto _ : state)
        commands.Run(SaveCommand, folder + "/canvas.bmp", state);
}

// A bitmap's worth of bytes written with fwrite, left to the system to sync.
void Fwrite(benchmark::State& state, QString folder)
{
    const std::vector<char> bytes(54 + std::size_t(Side) * Side * 3, 'x');
    const QByteArray path = QFile::encodeName(folder + "/fwrite.bmp");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.constData(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            state.SkipWithError("fwrite failed");
        if (file)
            std::fclose(file);
    }
}

// The limit: what a durable save must do with those bytes: fwrite them to a new file in the
// same folder, fsync it and rename it over the old one.
void Durable(benchmark::State& state, QString folder)
{
    const std::vector<char> bytes(54 + std::size_t(Side) * Side * 3, 'x');
    const QByteArray temporary = QFile::encodeName(folder + "/durable.tmp");
    const QByteArray path = QFile::encodeName(folder + "/durable.bmp");
    for (auto _ : state) {
        std::FILE* file = std::fopen(temporary.constData(), "wb");
        bool saved = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()
                     && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
        if (file)
            saved = std::fclose(file) == 0 && saved;
        if (!saved || std::rename(temporary.constData(), path.constData()) != 0)
            state.SkipWithError("the durable write failed");
    }
}

void Open(benchmark::State& state, QString path)
{
    Commands commands;
    for (auto _ : state)
        commands.Run(OpenCommand, path, state);
}

// The same over a canvas drawn on, whose pixels the step keeps to give back.
void OpenOverDrawing(benchmark::State& state, QString path)
{
    Commands commands;
    commands.document.surface().Line(0, 0, Side - 1, Side - 1);
    commands.document.EndStep();
    for (auto _ : state)
        commands.Run(OpenCommand, path, state);
}

// The limit: Qt's reader alone on the same file. The picture read is let go untimed, as the
// one Open reads stays on the canvas: giving its memory back is no part of reading it.
void Reader(benchmark::State& state, QString path)
{
    for (auto _ : state) {
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull())
            state.SkipWithError(qPrintable(reader.errorString()));
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        image = QImage();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QTemporaryDir folder;
    const QString png = folder.filePath("photo.png");
    if (!folder.isValid() || !QImageWriter(png, "png").write(Photo())) {
        std::fprintf(stderr, "bench_files: cannot write %s\n", qPrintable(png));
        return 1;
    }
    using Benchmark = void (*)(benchmark::State&, QString);
    const std::tuple<const char*, Benchmark, QString> benchmarks[] = {
        {"Save", Save, folder.path()},
        {"Fwrite", Fwrite, folder.path()},
        {"Durable", Durable, folder.path()},
        {"Open", Open, png},
        {"OpenOverDrawing", OpenOverDrawing, png},
        {"Reader", Reader, png},
    };
    for (const auto& [name, function, argument] : benchmarks)
        benchmark::RegisterBenchmark(name, function, argument)
            ->Iterations(1)
            ->Repetitions(9)
            ->Unit(benchmark::kMillisecond);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        return std::vector<Row>{
            {"Save 4096 x 4096 as BMP", SecondsOf(m, "Save"), SecondsOf(m, "Durable"), U::Milliseconds,
             "<= 1.2"},
            {"fwrite alone of the same bytes, not synced", SecondsOf(m, "Fwrite"),
             SecondsOf(m, "Durable"), U::Milliseconds, "printed"},
            {"Open 4096 x 4096 PNG", SecondsOf(m, "Open"), SecondsOf(m, "Reader"), U::Milliseconds, "<= 1.1"},
            {"Open of the same over a canvas drawn on", SecondsOf(m, "OpenOverDrawing"),
             SecondsOf(m, "Reader"), U::Milliseconds, "printed"},
        };
    });
}
