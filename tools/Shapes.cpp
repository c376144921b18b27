#include "tools/Shapes.h"

#include "tools/Main.h"

#include <cmath>

namespace {

std::int16_t KindFor(int tool, bool modified)
{
    const std::int16_t plain = tool == Tools::Square ? ShapeOverlay::Rectangle
                               : tool == Tools::Oval ? ShapeOverlay::Oval
                                                     : ShapeOverlay::RoundedRectangle;
    return std::int16_t(plain + (modified ? 1 : 0));
}

} // namespace

void ShapePreview(ToolContext& ctx, std::int16_t shift, float X, float Y)
{
    EditorState& s = ctx.state;
    if (!s.HasAnchor())
        s.SetAnchor(X, Y);
    if (s.tool == Tools::Line) {
        LineOverlay& line = ctx.onfly2;
        line.Visible = true;
        line.X1 = s.anchorX;
        line.X2 = X;
        line.Y1 = s.anchorY;
        line.Y2 = Y;
        return;
    }
    ShapeOverlay& shape = ctx.onfly;
    shape.Shape = KindFor(s.tool, shift != 0);
    shape.Visible = true;
    // The bounds span anchor and pointer whichever way the drag goes. A coordinate that is not
    // a number is refused, and that edge keeps what it had.
    const float left = std::fmin(float(s.anchorX), X), top = std::fmin(float(s.anchorY), Y);
    if (shape.SetWidth(std::fabs(X - s.anchorX)))
        shape.Left = left;
    if (shape.SetHeight(std::fabs(Y - s.anchorY)))
        shape.Top = top;
}

void ShapeCommit(ToolContext& ctx, std::int16_t shift)
{
    EditorState& s = ctx.state;
    Surface& canvas = ctx.canvas;
    const bool modified = shift != 0;
    if (s.tool == Tools::Line) {
        const LineOverlay& line = ctx.onfly2;
        // Without a preview since the last commit there is nothing to draw.
        if (line.Visible)
            canvas.Line(line.X1, line.Y1, line.X2, line.Y2);
        ctx.onfly2.Visible = false;
    } else {
        ShapeOverlay drawn = ctx.onfly;
        drawn.Shape = KindFor(s.tool, modified);
        const Figure f = FigureOf(drawn);
        const double L = drawn.Left, T = drawn.Top, W = drawn.Width(), H = drawn.Height();
        ctx.onfly.Visible = false;
        if (drawn.Visible) {
            switch (s.tool) {
            case Tools::Square:
                canvas.Line(f.l, f.t, f.r, f.b, std::nullopt, Surface::LineKind::Box);
                break;
            case Tools::Oval:
                if (modified)
                    canvas.Circle(L + W / 2, T + H / 2, SmallerOf(H, W) / 2);
                else
                    canvas.Arc(f.l, f.t, f.r, f.b);
                break;
            default:
                canvas.RoundRect(f.l, f.t, f.r, f.b, f.ew, f.eh);
                break;
            }
        }
    }
    s.ClearAnchor();
}

void ShapeWithdraw(ToolContext& ctx)
{
    ctx.onfly2.Visible = false;
    ctx.onfly.Visible = false;
}
