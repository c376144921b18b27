#pragma once

#include "core/EditorState.h"

class Toolbar;

// Un-presses every button of the strip, separators and Save and Open included.
void ResetToolbar(Toolbar& Toolbar1);
// A click on a tool's button: that tool is chosen and its button alone shows pressed; the
// shape tools also clear the anchor. Other buttons change nothing here.
void ChooseTool(Toolbar& Toolbar1, EditorState& state, int index);
