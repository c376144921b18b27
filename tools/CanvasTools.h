#pragma once

#include "core/EditorState.h"
#include "surface/Surface.h"
#include "tools/Overlays.h"
#include "tools/Random.h"
#include "core/Swatch.h"

#include <cstdint>

// What the drawing tools work with: the editor state, the canvas surface, its overlays, the
// swatch and the random source.
struct ToolContext {
    EditorState& state;
    Surface& canvas;
    LineOverlay& onfly2;
    ShapeOverlay& onfly;
    Swatch& swatch;
    RandomSource& random;
};

// The canvas's pointer events, dispatched on the current tool. Move steps run for the left
// button alone; each of their steps is carried out on its own, a failing one being skipped.
void CanvasMouseDown(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
void CanvasMouseMove(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
void CanvasMouseUp(ToolContext& ctx, std::int16_t button, std::int16_t shift, float X, float Y);
