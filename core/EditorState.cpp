#include "core/EditorState.h"

#include "surface/Rounding.h"

bool EditorState::SetAnchor(double x, double y)
{
    // Each coordinate is its own step: one that does not fit leaves the other stored.
    bool ok = true;
    if (const auto ax = ToInt16(x))
        anchorX = *ax;
    else
        ok = false;
    if (const auto ay = ToInt16(y))
        anchorY = *ay;
    else
        ok = false;
    return ok;
}
