#include "HeapPeak.h"
#include "Patterns.h"
#include "Report.h"
#include "surface/FloodFill.h"
#include "surface/PixelMask.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int Side = 4096;
constexpr Colour Red = RGB(255, 0, 0);
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
        state.SetIterationTime(SecondsSince(start));
        peak = std::max(peak, double(heap::Peak() - before));
        if (!filled || surface.TakeDirty().width() < pattern.width() / 2)
            state.SkipWithError("the fill did not spread over the pattern");
    }
    state.counters["peak"] = peak;
}

// The limit: memset of a buffer of the same size, laid down the same way first.
void Memset(benchmark::State& state, const QImage& pattern)
{
    QImage buffer(pattern.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        CopyPixels(pattern, buffer);
        const auto start = Clock::now();
        std::memset(buffer.bits(), 0, std::size_t(buffer.sizeInBytes()));
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
    }
}

// Shown beside the limit: std::fill of the same pixels, which GCC makes a scalar loop at -O2.
void StdFill(benchmark::State& state, const QImage& pattern)
{
    QImage buffer(pattern.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        CopyPixels(pattern, buffer);
        auto* const pixels = reinterpret_cast<QRgb*>(buffer.bits());
        const auto start = Clock::now();
        std::fill(pixels, pixels + qsizetype(buffer.width()) * buffer.height(), ToQRgb(Red));
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
    }
}

// What any fill of a blank canvas must do at the least: read every pixel and paint it, in one
// pass, as many pixels at a time as the processor can. Returns where it stopped.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] QRgb* SweepWide(QRgb* p, const QRgb* end, QRgb old, QRgb fill)
{
    const __m256i want = _mm256_set1_epi32(int(old));
    const __m256i paint = _mm256_set1_epi32(int(fill));
    for (; p + 8 <= end; p += 8) {
        auto* const block = reinterpret_cast<__m256i*>(p);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_loadu_si256(block), want)) != -1)
            break;
        _mm256_storeu_si256(block, paint);
    }
    return p;
}
#endif

QRgb* SweepPixels(QRgb* p, const QRgb* end, QRgb old, QRgb fill)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        p = SweepWide(p, end, old, fill);
#endif
    for (; p < end && *p == old; ++p)
        *p = fill;
    return p;
}

void Sweep(benchmark::State& state, const QImage& pattern)
{
    QImage buffer(pattern.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        CopyPixels(pattern, buffer);
        auto* const pixels = reinterpret_cast<QRgb*>(buffer.bits());
        const QRgb* const end = pixels + qsizetype(buffer.width()) * buffer.height();
        const auto start = Clock::now();
        const QRgb* const stop = SweepPixels(pixels, end, patterns::Free, ToQRgb(Red));
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
        if (stop != end)
            state.SkipWithError("the sweep met a pixel that was not blank");
    }
}

// What any fill of the serpentine along columns must do at the least: read and paint each free
// pixel once, a column at a time, down one and up the next as the corridors run. With padding,
// in rows that many pixels longer: a row of 4096 pixels is a multiple of 4 KiB, so a column's
// pixels all fall in the same few sets of the caches.
void ColumnWalk(benchmark::State& state, const QImage& pattern, int padding)
{
    QImage buffer(pattern.width() + padding, pattern.height(), QImage::Format_RGB32);
    buffer.fill(patterns::Wall);
    const qsizetype stride = buffer.bytesPerLine() / 4;
    const int h = buffer.height();
    for (auto _ : state) {
        for (int y = 0; y < h; ++y)
            std::memcpy(buffer.scanLine(y), pattern.constScanLine(y), std::size_t(pattern.width()) * 4);
        auto* const pixels = reinterpret_cast<QRgb*>(buffer.bits());
        const auto start = Clock::now();
        int kept = 0;
        for (int x = 0; x < pattern.width(); x += 2) {
            const bool down = x / 2 % 2 == 0;
            for (int i = 0; i < h; ++i) {
                QRgb& pixel = pixels[(down ? i : h - 1 - i) * stride + x];
                if (pixel != patterns::Free)
                    ++kept;
                pixel = ToQRgb(Red);
            }
        }
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
        if (kept != 0)
            state.SkipWithError("the walk met a wall");
    }
}

// What an undoable fill keeps: the old colour and the pixels it changed.
struct FillStep {
    QRgb old = 0;
    QRgb fill = 0;
    PixelMask changed;
};

// A fill of the whole canvas from its corner that records its step, as undo will.
FillStep RecordedFill(QImage& canvas)
{
    FillStep step{patterns::Free, ToQRgb(Red), {}};
    PixelMask mask(canvas.rect());
    const QRect changed = FloodFill(canvas, canvas.rect(), {0, 0}, step.old, step.fill, &mask);
    step.changed = std::move(mask).Cropped(changed);
    return step;
}

void Undo(const FillStep& step, QImage& canvas) { step.changed.Apply(canvas, step.old); }
void Redo(const FillStep& step, QImage& canvas) { step.changed.Apply(canvas, step.fill); }

// The fill of a blank canvas recording its step, or the same fill recording nothing.
void FillOfBlank(benchmark::State& state, bool record)
{
    const QImage blank = patterns::Blank(Side, Side);
    QImage canvas(blank.size(), QImage::Format_RGB32);
    double bytes = 0;
    for (auto _ : state) {
        CopyPixels(blank, canvas);
        const auto start = Clock::now();
        if (record) {
            const FillStep step = RecordedFill(canvas);
            state.SetIterationTime(SecondsSince(start));
            bytes = double(step.changed.Bytes());
            if (step.changed.Rect() != canvas.rect())
                state.SkipWithError("the recorded step is not the whole canvas");
        } else {
            FloodFill(canvas, canvas.rect(), {0, 0}, patterns::Free, ToQRgb(Red));
            state.SetIterationTime(SecondsSince(start));
        }
    }
    state.counters["bytes"] = bytes;
    state.counters["canvas"] = double(canvas.sizeInBytes());
}

// Undo then redo of that fill, the whole canvas painted back and again.
void UndoRedo(benchmark::State& state)
{
    QImage canvas = patterns::Blank(Side, Side);
    const FillStep step = RecordedFill(canvas);
    const QImage filled = canvas.copy();
    for (auto _ : state) {
        const auto start = Clock::now();
        Undo(step, canvas);
        Redo(step, canvas);
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
    }
    if (canvas != filled)
        state.SkipWithError("undo then redo did not give the filled canvas back");
}

// Its limit: the canvas image copied out and back, as a history of whole images would.
void CopyOutAndBack(benchmark::State& state)
{
    QImage canvas = patterns::Blank(Side, Side);
    QImage kept = canvas.copy();
    for (auto _ : state) {
        const auto start = Clock::now();
        CopyPixels(canvas, kept);
        CopyPixels(kept, canvas);
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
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

template <class Function, class... Args>
void Register(const char* name, Function function, const Args&... args)
{
    benchmark::RegisterBenchmark(name, function, args...)
        ->UseManualTime()
        ->Iterations(2)
        ->Repetitions(15)
        ->Unit(benchmark::kMillisecond);
}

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
    for (const Case& c : cases)
        Register(c.name, Fill, c.pattern, c.seed);
    Register("Memset", Memset, cases[0].pattern);
    Register("StdFill", StdFill, cases[0].pattern);
    Register("Sweep", Sweep, cases[0].pattern);
    Register("ColumnWalk", ColumnWalk, cases[2].pattern, 0);
    Register("ColumnWalkPadded", ColumnWalk, cases[2].pattern, 16);
    Register("FillRecording", FillOfBlank, true);
    Register("FillNotRecording", FillOfBlank, false);
    Register("UndoRedo", UndoRedo);
    Register("CopyOutAndBack", CopyOutAndBack);

    return RunAndReport(argc, argv, [](const Medians& m) {
        const double limit = SecondsOf(m, "Memset");
        using U = Row::Unit;
        return std::vector<Row>{
            {"ExtFloodFill, blank 4096 x 4096", SecondsOf(m, "Blank"), limit, U::Milliseconds, "<= 1.3"},
            {"Fill, serpentine along rows", SecondsOf(m, "SerpentineRows"), limit, U::Milliseconds, "<= 2"},
            {"Fill, serpentine along columns", SecondsOf(m, "SerpentineColumns"), limit, U::Milliseconds, "<= 15"},
            {"Fill, lattice of single dots", SecondsOf(m, "Lattice"), limit, U::Milliseconds, "<= 8"},
            {"Fill, seeded 30% noise", SecondsOf(m, "Noise"), limit, U::Milliseconds, "<= 40"},
            {"Fill, 30% noise: peak memory / canvas", CounterOf(m, "Noise", "peak"),
             double(Side) * Side * 4, U::MiB, "printed"},
            {"std::fill of the canvas (the old limit) / memset", SecondsOf(m, "StdFill"), limit,
             U::Milliseconds, "printed"},
            {"Blank: one pass reading and painting every pixel / memset", SecondsOf(m, "Sweep"),
             limit, U::Milliseconds, "printed"},
            {"Columns: each free pixel read and painted, column by column / memset",
             SecondsOf(m, "ColumnWalk"), limit, U::Milliseconds, "printed"},
            {"Columns: the same on rows 16 pixels longer / memset", SecondsOf(m, "ColumnWalkPadded"),
             limit, U::Milliseconds, "printed"},
            {"Fill of a blank 4096 x 4096 canvas, recording its mask / without",
             SecondsOf(m, "FillRecording"), SecondsOf(m, "FillNotRecording"), U::Milliseconds, "<= 1.5"},
            {"Undo then redo of that fill / two memcpy of the canvas", SecondsOf(m, "UndoRedo"),
             SecondsOf(m, "CopyOutAndBack"), U::Milliseconds, "<= 3"},
            {"That fill's mask / the canvas image", CounterOf(m, "FillRecording", "bytes"),
             CounterOf(m, "FillRecording", "canvas"), U::MiB, "<= 1/16"},
        };
    });
}
