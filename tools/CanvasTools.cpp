#include "tools/CanvasTools.h"

void CanvasMouseDown(ToolContext& ctx, std::int16_t, std::int16_t, float X, float Y)
{
    ctx.state.SetAnchor(X, Y);
}

void CanvasMouseMove(ToolContext&, std::int16_t, std::int16_t, float, float) {}

void CanvasMouseUp(ToolContext&, std::int16_t, std::int16_t, float, float) {}
