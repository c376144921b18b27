#include "tools/FillPick.h"

#include "surface/Rounding.h"

void FillRelease(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    // Outside the image there is no colour, and nothing is filled; inside, the drawing colour
    // is the brush.
    if (const Colour c = canvas.Point(X, Y); c != NoColour)
        canvas.ExtFloodFill(*PixelOf(X), *PixelOf(Y), c, canvas.ForeColor());
}

void PickUpColourMove(ToolContext& ctx, float X, float Y)
{
    // The swatch refuses the "no colour" of a point outside the image, so the drawing colour
    // stays the last one picked.
    ctx.swatch.SetFillColor(ctx.canvas.Point(X, Y));
    ctx.canvas.SetForeColor(ctx.swatch.FillColor());
}
