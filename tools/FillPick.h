#pragma once

#include "tools/ToolContext.h"

void FillRelease(ToolContext& ctx, float X, float Y);
void PickUpColourMove(ToolContext& ctx, float X, float Y);
