#include "tools/Freehand.h"

#include "surface/Rounding.h"

#include <QPointF>

#include <cmath>
#include <vector>

void DrawMove(ToolContext& ctx, float X, float Y)
{
    ctx.canvas.Line(ctx.state.anchorX, ctx.state.anchorY, X, Y);
    ctx.state.SetAnchor(X, Y);
}

void EraseMove(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    const Colour remembered = canvas.ForeColor();
    canvas.SetForeColor(White);
    // The eraser's half side, 6w, is a 16-bit product: on overflow the box is skipped.
    if (const auto half = Mul16(6, canvas.DrawWidth()))
        canvas.Line(X - *half, Y - *half, X + *half, Y + *half, std::nullopt,
                    Surface::LineKind::FilledBox);
    canvas.SetForeColor(remembered);
    // The shape preview's outline follows the drawing colour of the last erase.
    ctx.onfly.BorderColor = canvas.ForeColor();
}

void PaintMove(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    const std::int16_t width = canvas.DrawWidth();
    if (const auto doubled = Mul16(width, 2))
        canvas.SetDrawWidth(*doubled);
    canvas.Line(ctx.state.anchorX, ctx.state.anchorY, X, Y);
    ctx.state.SetAnchor(X, Y);
    // Put back exactly the width borrowed, even when doubling it failed.
    canvas.SetDrawWidth(width);
}

void AirBrushMove(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    const std::int16_t w = canvas.DrawWidth();
    canvas.SetDrawWidth(1);
    if (const auto n = Mul16(10, w)) {
        // Offsets from -10w to 10w - 1, from single-precision products as the toolkit has them.
        const auto offset = [&] {
            const float spread = 20.0f * (float(w) * ctx.random.Next());
            return int(std::floor(spread)) - 10 * w;
        };
        std::vector<QPointF> dots;
        dots.reserve(std::size_t(*n));
        for (int i = 1; i <= *n; ++i) {
            const int dx = offset();
            const int dy = offset();
            dots.emplace_back(double(X) + dx, double(Y) + dy);
        }
        canvas.PSet(dots);
    }
    canvas.SetDrawWidth(w);
}
