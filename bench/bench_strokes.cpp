#include "Answers.h"
#include "Report.h"
#include "app/Form1.h"
#include "tools/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cmath>
#include <numbers>

namespace {

// The right-hand band the canvas leaves in the window's width.
constexpr int BandWidth = 54;

// Counts the paints the canvas gets, to show that every move was repainted.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A circle round the middle of the smaller canvas, in steps of about four pixels.
constexpr double Radius = 150;
constexpr int StepsPerLap = int(2 * std::numbers::pi * Radius / 4) + 1;

QPointF PathPoint(int step)
{
    const double angle = step * 4.0 / Radius;
    return {320 + Radius * std::cos(angle), 240 + Radius * std::sin(angle)};
}

// One move step with the left button held, the handler and the repaint it asks for, on a
// window sized for the canvas.
void MoveStep(benchmark::State& state, QSize canvasSize, int toolButton)
{
    Answers dialogs;
    Form1 form(dialogs);
    form.Form_Load(QString());
    form.show();
    form.resize(canvasSize + QSize(BandWidth, 0));
    Canvas& canvas = *form.ui().Picture1;
    QElapsedTimer waited;
    waited.start();
    while (canvas.surface().Size() != canvasSize && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (canvas.surface().Size() != canvasSize) {
        state.SkipWithError("the canvas did not take the size asked for");
        return;
    }
    form.Toolbar1_ButtonClick(toolButton);
    form.pt_Click(8);
    int step = 0;
    const auto move = [&] {
        const QPointF p = PathPoint(++step);
        form.Picture1_MouseMove(1, 0, float(p.x()), float(p.y()));
        QCoreApplication::processEvents();
    };
    const QPointF start = PathPoint(0);
    form.Picture1_MouseDown(1, 0, float(start.x()), float(start.y()));
    // A lap untimed: the resize has just written the whole large image and its backing store,
    // and a stroke in progress finds the pixels round its path in the cache.
    while (step < StepsPerLap)
        move();

    PaintCounter counter;
    canvas.installEventFilter(&counter);
    const int first = step;
    for (auto _ : state)
        move();
    canvas.removeEventFilter(&counter);
    if (counter.paints < step - first)
        state.SkipWithError("not every move step was repainted");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const struct {
        const char* name;
        QSize canvas;
        int tool;
    } cases[] = {
        {"Draw/3840x2160", {3840, 2160}, 4},
        {"Draw/640x480", {640, 480}, 4},
        {"AirBrush/3840x2160", {3840, 2160}, 9},
    };
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, MoveStep, c.canvas, c.tool)
            ->Iterations(500)
            ->Repetitions(21)
            ->Unit(benchmark::kMicrosecond);

    return RunAndReport(argc, argv, [](const Medians& m) {
        using U = Row::Unit;
        return std::vector<Row>{
            {"Draw move step, width 8, 3840 x 2160 / 640 x 480", SecondsOf(m, "Draw/3840x2160"),
             SecondsOf(m, "Draw/640x480"), U::Microseconds, "<= 1.1"},
            {"Air brush move step, width 8, 3840 x 2160 / Draw", SecondsOf(m, "AirBrush/3840x2160"),
             SecondsOf(m, "Draw/3840x2160"), U::Microseconds, "printed"},
        };
    });
}
