#pragma once

#include "tools/ToolContext.h"

#include <cstdint>

// The four shape tools share one preview and one commit, differing only in the figure.
void ShapePreview(ToolContext& ctx, std::int16_t shift, float X, float Y);
void ShapeCommit(ToolContext& ctx, std::int16_t shift);
// The preview goes with no figure behind it: the commit that follows draws nothing, as one
// after a press with no move.
void ShapeWithdraw(ToolContext& ctx);
