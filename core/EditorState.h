#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The editor's working state, owned by the main window beside the document. The anchor (0, 0)
// means "no anchor".
struct EditorState {
    std::int16_t tool = 0;
    std::int16_t anchorX = 0;
    std::int16_t anchorY = 0;

    // Stores a pointer position; fails (and keeps the anchor) when it does not fit 16 bits.
    bool SetAnchor(double x, double y);
    void ClearAnchor() { anchorX = anchorY = 0; }
    bool HasAnchor() const { return anchorX != 0 || anchorY != 0; }
};

namespace Tools {
enum Code : std::int16_t {
    None = 0,
    Draw = 1,
    Erase = 2,
    Fill = 3,
    PickUpColour = 4,
    Paint = 5,
    AirBrush = 6,
    Line = 7,
    Square = 8,
    Oval = 9,
    Rounded = 10,
};

struct ToolInfo {
    Code code;
    int buttonIndex; // 1-based index of its button on the tool strip
    const char* tooltip;
    char key; // the letter that chooses it from the keyboard
};

// Each tool belongs to one button of the tool strip and bears its tooltip text as its name.
inline constexpr std::array<ToolInfo, 10> Table{{
    {Draw, 4, "Draw", 'D'},
    {Erase, 5, "Erase", 'E'},
    {Fill, 6, "Fill", 'F'},
    {PickUpColour, 7, "Pick up colour", 'I'},
    {Paint, 8, "paint", 'P'},
    {AirBrush, 9, "Air brush", 'A'},
    {Line, 11, "Line", 'L'},
    {Square, 12, "Square", 'R'},
    {Oval, 13, "Oval", 'O'},
    {Rounded, 14, "Rectange with round edges", 'U'},
}};

constexpr std::optional<ToolInfo> ForButton(int buttonIndex)
{
    for (const ToolInfo& info : Table)
        if (info.buttonIndex == buttonIndex)
            return info;
    return std::nullopt;
}

// The 1-based index of a tool's button on the tool strip; 0 for none.
constexpr int ButtonOf(Code code)
{
    for (const ToolInfo& info : Table)
        if (info.code == code)
            return info.buttonIndex;
    return 0;
}

constexpr bool IsShape(int code) { return code >= Line && code <= Rounded; }
} // namespace Tools
