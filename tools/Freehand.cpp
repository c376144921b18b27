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
    // The eraser's half side, 6w, is a 16-bit product: on overflow the box is skipped.
    if (const auto half = Mul16(6, canvas.DrawWidth()))
        canvas.Line({White, canvas.DrawWidth()}, X - *half, Y - *half, X + *half, Y + *half,
                    Surface::LineKind::FilledBox);
    // The shape preview's outline follows the drawing colour of the last erase.
    ctx.onfly.BorderColor = canvas.ForeColor();
}

void PaintMove(ToolContext& ctx, float X, float Y)
{
    Surface::Pen pen = ctx.canvas.CurrentPen();
    // Twice the width, unless doubling it overflows 16 bits.
    if (const auto doubled = Mul16(pen.width, 2))
        pen.width = *doubled;
    ctx.canvas.Line(pen, ctx.state.anchorX, ctx.state.anchorY, X, Y);
    ctx.state.SetAnchor(X, Y);
}

void AirBrushMove(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    const std::int16_t w = canvas.DrawWidth();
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
        // One-pixel dots in the drawing colour.
        canvas.PSet({canvas.ForeColor(), 1}, dots);
    }
}
