#pragma once

#include "tools/ToolContext.h"

#include <cstdint>

// The canvas's pointer events, dispatched on the current tool. Move steps run for the left
// button alone; each of their steps is carried out on its own, a failing one being skipped.
void CanvasMouseDown(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
void CanvasMouseMove(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
void CanvasMouseUp(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
