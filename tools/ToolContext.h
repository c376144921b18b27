#pragma once

#include "core/EditorState.h"
#include "core/Swatch.h"
#include "surface/Surface.h"
#include "tools/Overlays.h"
#include "tools/Random.h"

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
