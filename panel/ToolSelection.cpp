#include "panel/ToolSelection.h"

#include "panel/Toolbar.h"

void ResetToolbar(Toolbar& Toolbar1)
{
    for (int i = 1; i <= Toolbar::ButtonCount; ++i)
        if (!Toolbar1.SetValue(i, 0))
            return;
}

void ChooseTool(Toolbar& Toolbar1, EditorState& state, int index)
{
    const auto tool = Tools::ForButton(index);
    if (!tool)
        return;
    ResetToolbar(Toolbar1);
    state.tool = tool->code;
    Toolbar1.SetValue(index, 1);
    if (Tools::IsShape(tool->code))
        state.ClearAnchor();
}
