#include "HeapPeak.h"
#include "Patterns.h"
#include "Report.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int Side = 4096;
constexpr Colour Red = RGB(255, 0, 0);
using Clock = std::chrono::steady_clock;

void CopyPixels(const QImage& from, QImage& to)
{
    std::memcpy(to.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
}

// The canvas fill from a seed on a fresh copy of the pattern, which is laid down untimed.
void Fill(benchmark::State& state, const QImage& pattern, QPoint seed)
{
    Surface surface(pattern.size());
    surface.SetFillStyle(Surface::Solid);
    surface.SetFillColor(Red);
    double peak = 0;
    for (auto _ : state) {
        surface.SetPicture(pattern);
        surface.TakeDirty();
        const std::size_t before = heap::Live();
        heap::ResetPeak();
        const auto start = Clock::now();
        const bool filled = surface.ExtFloodFill(seed.x(), seed.y(), White);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peak = std::max(peak, double(heap::Peak() - before));
        if (!filled || surface.TakeDirty().width() < pattern.width() / 2)
            state.SkipWithError("the fill did not spread over the pattern");
    }
    state.counters["peak"] = peak;
}

// The limit: the same number of pixels written with std::fill, on a buffer laid down the same way.
void StdFill(benchmark::State& state, const QImage& pattern)
{
    QImage buffer(pattern.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        CopyPixels(pattern, buffer);
        auto* const pixels = reinterpret_cast<QRgb*>(buffer.bits());
        const auto start = Clock::now();
        std::fill(pixels, pixels + qsizetype(buffer.width()) * buffer.height(), ToQRgb(Red));
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// A free pixel to start from, the first one scanning from the middle.
QPoint FreePixelNearMiddle(const QImage& image)
{
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            if (image.pixel(x, y) == patterns::Free)
                return {x, y};
    return {};
}

struct Case {
    const char* name;
    QImage pattern;
    QPoint seed;
};

} // namespace

int main(int argc, char** argv)
{
    const QImage noise = patterns::Noise(Side, Side, 0.3, 1);
    const Case cases[] = {
        {"Blank", patterns::Blank(Side, Side), {0, 0}},
        {"SerpentineRows", patterns::SerpentineRows(Side, Side), {0, 0}},
        {"SerpentineColumns", patterns::SerpentineColumns(Side, Side), {0, 0}},
        {"Lattice", patterns::Lattice(Side, Side), {1, 1}},
        {"Noise", noise, FreePixelNearMiddle(noise)},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name, Fill, c.pattern, c.seed)
            ->UseManualTime()
            ->Iterations(2)
            ->Repetitions(15)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("StdFill", StdFill, cases[0].pattern)
        ->UseManualTime()
        ->Iterations(2)
        ->Repetitions(15)
        ->Unit(benchmark::kMillisecond);

    return RunAndReport(argc, argv, [](const Medians& m) {
        const double limit = SecondsOf(m, "StdFill");
        using U = Row::Unit;
        return std::vector<Row>{
            {"ExtFloodFill, blank 4096 x 4096", SecondsOf(m, "Blank"), limit, U::Milliseconds, "<= 1.3"},
            {"Fill, serpentine along rows", SecondsOf(m, "SerpentineRows"), limit, U::Milliseconds, "<= 3"},
            {"Fill, serpentine along columns", SecondsOf(m, "SerpentineColumns"), limit, U::Milliseconds, "<= 40"},
            {"Fill, lattice of single dots", SecondsOf(m, "Lattice"), limit, U::Milliseconds, "<= 8"},
            {"Fill, seeded 30% noise", SecondsOf(m, "Noise"), limit, U::Milliseconds, "finishes"},
            {"Fill, 30% noise: peak memory / canvas", CounterOf(m, "Noise", "peak"),
             double(Side) * Side * 4, U::MiB, "printed"},
        };
    });
}
