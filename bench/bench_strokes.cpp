#include "Answers.h"
#include "Report.h"
#include "app/Form1.h"
#include "view/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The right-hand band the canvas leaves in the window's width.
constexpr int BandWidth = 54;

// A 1 kHz pointer on a 60 Hz screen: a frame ends every 16.7 moves.
constexpr double KiloHertzPointer = 1000.0 / 60.0;
// A pointer slower than the screen: every move is painted on its own.
constexpr double SlowPointer = 1.0;

// A circle round the middle of the smaller canvas, in steps of about four pixels.
constexpr double Radius = 150;
constexpr int StepsPerLap = int(2 * std::numbers::pi * Radius / 4) + 1;

QPointF CirclePoint(QSize, int step)
{
    const double angle = step * 4.0 / Radius;
    return {320 + Radius * std::cos(angle), 240 + Radius * std::sin(angle)};
}

// From an anchor near the top-left corner along the canvas's diagonal to near the far corner
// and back, in steps of four pixels with a hand's slight sway across the way.
constexpr QPointF DiagonalFrom{40, 30};

int DiagonalSteps(QSize canvas)
{
    const QPointF to(canvas.width() - 40, canvas.height() - 30);
    return int(std::hypot(to.x() - DiagonalFrom.x(), to.y() - DiagonalFrom.y()) / 4);
}

QPointF DiagonalPoint(QSize canvas, int step)
{
    const int out = DiagonalSteps(canvas);
    const int k = step % (2 * out);
    const int along = k <= out ? k : 2 * out - k;
    const QPointF to(canvas.width() - 40, canvas.height() - 30);
    const QPointF way = to - DiagonalFrom;
    const QPointF unit = way / std::hypot(way.x(), way.y());
    const QPointF across(-unit.y(), unit.x());
    return DiagonalFrom + unit * (4.0 * along) + across * (1.5 * std::sin(along * 0.1));
}

struct Case {
    QSize canvas;
    Tools::Code tool;
    QPointF (*path)(QSize, int);
    int lap; // steps after which the path is back where it started
    double movesPerFrame;
};

// What the window's backing store shows of the canvas is what a full repaint shows.
bool ScreenShowsCanvas(Form1& form)
{
    Canvas& canvas = *form.ui().Picture1;
    QPaintDevice* device = form.backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return true;
    const QImage screen = static_cast<const QImage*>(device)
                              ->copy(QRect(canvas.mapTo(&form, QPoint()), canvas.size()))
                              .convertToFormat(QImage::Format_RGB32);
    return screen == canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// One move step with the left button held, the handler and the repaint it asks for, on a
// window sized for the canvas, a frame ending as often as the pointer's pace has it.
void MoveStep(benchmark::State& state, const Case& c)
{
    Answers dialogs;
    Form1 form(dialogs);
    form.Form_Load(QString());
    form.show();
    form.resize(c.canvas + QSize(BandWidth, 0));
    Canvas& canvas = *form.ui().Picture1;
    QElapsedTimer waited;
    waited.start();
    while (canvas.surface().Size() != c.canvas && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (canvas.surface().Size() != c.canvas) {
        state.SkipWithError("the canvas did not take the size asked for");
        return;
    }
    form.Toolbar1_ButtonClick(Tools::ButtonOf(c.tool));
    form.pt_Click(8);
    int step = 0;
    const auto move = [&] {
        const QPointF p = c.path(c.canvas, ++step);
        form.Picture1_MouseMove(1, 0, float(p.x()), float(p.y()));
        QCoreApplication::processEvents();
        if (int(step / c.movesPerFrame) != int((step - 1) / c.movesPerFrame))
            canvas.FlushFrame();
    };
    const QPointF start = c.path(c.canvas, 0);
    form.Picture1_MouseDown(1, 0, float(start.x()), float(start.y()));
    // A lap untimed: the resize has just written the whole large image and its backing store,
    // and a stroke in progress finds the pixels round its path in the cache.
    while (step < c.lap)
        move();
    for (auto _ : state)
        move();
    // Whatever the last frame left waiting reaches the screen.
    canvas.FlushFrame();
    if (!ScreenShowsCanvas(form))
        state.SkipWithError("the screen does not show what the canvas holds");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QSize large(3840, 2160), small(640, 480);
    const int diagonalLap = 2 * DiagonalSteps(large);
    const struct {
        std::string name;
        Case c;
        int iterations;
        int repetitions;
    } cases[] = {
        {"Draw/3840x2160", {large, Tools::Draw, CirclePoint, StepsPerLap, KiloHertzPointer}, 500, 21},
        {"Draw/640x480", {small, Tools::Draw, CirclePoint, StepsPerLap, KiloHertzPointer}, 500, 21},
        {"AirBrush/3840x2160", {large, Tools::AirBrush, CirclePoint, StepsPerLap, KiloHertzPointer}, 500, 21},
        {"Draw/diagonal", {large, Tools::Draw, DiagonalPoint, diagonalLap, KiloHertzPointer}, diagonalLap, 21},
        {"Line/diagonal", {large, Tools::Line, DiagonalPoint, diagonalLap, KiloHertzPointer}, diagonalLap, 21},
        {"Square/diagonal", {large, Tools::Square, DiagonalPoint, diagonalLap, KiloHertzPointer}, diagonalLap, 21},
        {"Oval/diagonal", {large, Tools::Oval, DiagonalPoint, diagonalLap, KiloHertzPointer}, diagonalLap, 21},
        {"Rounded/diagonal", {large, Tools::Rounded, DiagonalPoint, diagonalLap, KiloHertzPointer}, diagonalLap, 21},
        {"Draw/diagonal/slow", {large, Tools::Draw, DiagonalPoint, diagonalLap, SlowPointer}, diagonalLap, 11},
        {"Line/diagonal/slow", {large, Tools::Line, DiagonalPoint, diagonalLap, SlowPointer}, diagonalLap, 11},
        {"Square/diagonal/slow", {large, Tools::Square, DiagonalPoint, diagonalLap, SlowPointer}, diagonalLap, 11},
        {"Oval/diagonal/slow", {large, Tools::Oval, DiagonalPoint, diagonalLap, SlowPointer}, diagonalLap, 11},
        {"Rounded/diagonal/slow", {large, Tools::Rounded, DiagonalPoint, diagonalLap, SlowPointer}, diagonalLap, 11},
    };
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name.c_str(), MoveStep, c.c)
            ->Iterations(c.iterations)
            ->Repetitions(c.repetitions)
            ->Unit(benchmark::kMicrosecond);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        std::vector<Row> rows{
            {"Draw move step, width 8, 3840 x 2160 / 640 x 480", SecondsOf(m, "Draw/3840x2160"),
             SecondsOf(m, "Draw/640x480"), U::Microseconds, "<= 1.1"},
            {"Air brush move step, width 8, 3840 x 2160 / Draw", SecondsOf(m, "AirBrush/3840x2160"),
             SecondsOf(m, "Draw/3840x2160"), U::Microseconds, "printed"},
        };
        for (const char* tool : {"Line", "Square", "Oval", "Rounded"}) {
            const std::string t = tool;
            rows.push_back({t + " preview move step, 3840 x 2160 diagonal, 1 kHz pointer / Draw",
                            SecondsOf(m, t + "/diagonal"), SecondsOf(m, "Draw/diagonal"),
                            U::Microseconds, "<= 1.5"});
        }
        for (const char* tool : {"Line", "Square", "Oval", "Rounded"}) {
            const std::string t = tool;
            rows.push_back({t + " preview move step, 3840 x 2160 diagonal, every move painted / Draw",
                            SecondsOf(m, t + "/diagonal/slow"), SecondsOf(m, "Draw/diagonal/slow"),
                            U::Microseconds, "printed"});
        }
        return rows;
    });
}
