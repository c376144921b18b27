#pragma once

#include "tools/ToolContext.h"

// Move steps of the tools that draw on every move with the left button alone.
void DrawMove(ToolContext& ctx, float X, float Y);
void EraseMove(ToolContext& ctx, float X, float Y);
void PaintMove(ToolContext& ctx, float X, float Y);
void AirBrushMove(ToolContext& ctx, float X, float Y);
