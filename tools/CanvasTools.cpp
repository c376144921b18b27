#include "tools/CanvasTools.h"

#include "tools/FillPick.h"
#include "tools/Freehand.h"
#include "tools/Shapes.h"

void CanvasMouseDown(ToolContext& ctx, std::int16_t, std::int16_t, float X, float Y)
{
    ctx.state.SetAnchor(X, Y);
}

void CanvasMouseMove(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y)
{
    if (button != 1)
        return;
    switch (ctx.state.tool) {
    case Tools::Draw:
        return DrawMove(ctx, X, Y);
    case Tools::Erase:
        return EraseMove(ctx, X, Y);
    case Tools::PickUpColour:
        return PickUpColourMove(ctx, X, Y);
    case Tools::Paint:
        return PaintMove(ctx, X, Y);
    case Tools::AirBrush:
        return AirBrushMove(ctx, X, Y);
    case Tools::Line:
    case Tools::Square:
    case Tools::Oval:
    case Tools::Rounded:
        return ShapePreview(ctx, shift, X, Y);
    default:
        return;
    }
}

void CanvasMouseUp(ToolContext& ctx, std::int16_t, std::int16_t shift, float X, float Y)
{
    if (ctx.state.tool == Tools::Fill)
        FillRelease(ctx, X, Y);
    else if (Tools::IsShape(ctx.state.tool))
        ShapeCommit(ctx, shift);
}
