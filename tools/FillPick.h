#pragma once

#include "tools/CanvasTools.h"

void FillRelease(ToolContext& ctx, float X, float Y);
void PickUpColourMove(ToolContext& ctx, float X, float Y);
