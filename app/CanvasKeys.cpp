#include "app/Form1.h"

#include "panel/Accessible.h"
#include "panel/Toolbar.h"
#include "tools/Shapes.h"
#include "view/Canvas.h"

#include <QAbstractButton>

void Form1::ConnectKeyboardPointer()
{
    Canvas* canvas = ui_.Picture1;
    // The keyboard starts on the canvas, then goes down the tool strip.
    setTabOrder(canvas, ui_.Toolbar1->Button(1));
    // Its presses, moves and releases come as the mouse's do, through the canvas's signals.
    KeyboardPointer& keys = canvas->Keys();
    connect(&keys, &KeyboardPointer::Withdrawn, this, [this] {
        ToolContext ctx = Tools();
        ShapeWithdraw(ctx);
    });
    // Zoomed, the view follows it wherever the keys take it.
    connect(&keys, &KeyboardPointer::Reached, this, &Form1::ShowPixel);
    connect(&keys, &KeyboardPointer::Described, canvas, [canvas] { AnnounceDescription(canvas); });
}
