#include "tools/FillPick.h"

#include "surface/Rounding.h"

void FillRelease(ToolContext& ctx, float X, float Y)
{
    Surface& canvas = ctx.canvas;
    canvas.SetFillStyle(Surface::Solid);
    canvas.SetFillColor(canvas.ForeColor());
    // Outside the image there is no colour, and nothing is filled.
    if (const Colour c = canvas.Point(X, Y); c != NoColour)
        canvas.ExtFloodFill(*PixelOf(X), *PixelOf(Y), c);
    canvas.SetFillStyle(Surface::Transparent);
}

void PickUpColourMove(ToolContext& ctx, float X, float Y)
{
    // The swatch refuses the "no colour" of a point outside the image, so the drawing colour
    // stays the last one picked.
    ctx.swatch.SetFillColor(ctx.canvas.Point(X, Y));
    ctx.canvas.SetForeColor(ctx.swatch.FillColor());
}
