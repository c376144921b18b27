#include "app/Form1.h"

#include "app/Keeper.h"
#include "files/OpenSave.h"
#include "panel/ColourChoice.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"
#include "panel/Shape.h"
#include "panel/ToolSelection.h"
#include "panel/Toolbar.h"
#include "tools/CanvasTools.h"
#include "view/Canvas.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString KeptNotice(const Document::Kept& kept)
{
    const QString lead = QStringLiteral("There was not enough memory to keep ");
    if (kept.stepLost)
        return lead + QStringLiteral("that change for undo: neither it nor any change before it "
                                     "can be undone.");
    QStringList parts;
    if (kept.undoesDropped == 1)
        parts << QStringLiteral("the oldest change can no longer be undone");
    else if (kept.undoesDropped > 1)
        parts << QStringLiteral("the %1 oldest changes can no longer be undone").arg(kept.undoesDropped);
    if (kept.redoesDropped > 0)
        parts << QStringLiteral("the changes undone last can no longer be redone");
    return lead + QStringLiteral("the whole history: ") + parts.join(QStringLiteral(", and ")) + '.';
}

} // namespace

void Form1::ConnectHandlers()
{
    connect(ui_.Picture1, &Canvas::MouseDown, this, &Form1::Picture1_MouseDown);
    connect(ui_.Picture1, &Canvas::MouseMove, this, &Form1::Picture1_MouseMove);
    connect(ui_.Picture1, &Canvas::MouseUp, this, &Form1::Picture1_MouseUp);
    connect(ui_.Picture1, &Canvas::Wheel, this, &Form1::Picture1_Wheel);
    connect(ui_.Toolbar1, &Toolbar::ButtonClick, this, &Form1::Toolbar1_ButtonClick);
    connect(ui_.Picture2, &Palette::MouseDown, this, &Form1::Picture2_MouseDown);
    connect(ui_.Image1, &PressArea::Click, this, &Form1::Image1_Click);
    connect(ui_.Linewidth, &PressArea::MouseDown, this, &Form1::Linewidth_MouseDown);
    ConnectKeyboardPointer();
}

ToolContext Form1::Tools()
{
    return {state_, document_.surface(), ui_.Picture1->onfly2, ui_.Picture1->onfly, *ui_.Shape1,
            *random_};
}

void Form1::Picture1_MouseDown(std::int16_t button, std::int16_t shift, float X, float Y)
{
    held_ |= button;
    ToolContext ctx = Tools();
    CanvasMouseDown(ctx, button, shift, X, Y);
    ui_.Picture1->Refresh();
}

void Form1::Picture1_MouseMove(std::int16_t button, std::int16_t shift, float X, float Y)
{
    ToolContext ctx = Tools();
    CanvasMouseMove(ctx, button, shift, X, Y);
    ui_.Picture1->Refresh();
}

void Form1::Picture1_MouseUp(std::int16_t button, std::int16_t shift, float X, float Y)
{
    held_ &= std::int16_t(~button);
    ToolContext ctx = Tools();
    CanvasMouseUp(ctx, button, shift, X, Y);
    // A release ends the step: a stroke from its press, a figure, a fill.
    const Document::Kept kept = document_.EndStep();
    ui_.Picture1->Refresh();
    keeper_->Changed();
    // What the history could not keep is told once the release is over.
    if (!kept.All())
        QTimer::singleShot(0, this, [this, text = KeptNotice(kept)] { dialogs_.Message(this, text); });
}

void Form1::Toolbar1_ButtonClick(int index)
{
    if (index == Toolbar::SaveButton) {
        FileContext files = Files();
        return ShowOutcome(SaveCommand(files));
    }
    if (index == Toolbar::LoadButton) {
        FileContext files = Files();
        return ShowOutcome(OpenCommand(files));
    }
    ChooseTool(*ui_.Toolbar1, state_, index);
}

FileContext Form1::Files() { return {this, cd_, dialogs_, document_}; }

void Form1::ShowOutcome(const FileOutcome& outcome)
{
    // The title and the canvas show what was done before anything is said of it.
    if (outcome.name)
        Form_Resize();
    ui_.Picture1->Refresh();
    keeper_->Changed();
    if (!outcome.message.isEmpty())
        dialogs_.Message(this, outcome.message);
}

void Form1::Picture2_MouseDown(std::int16_t, std::int16_t, float X, float Y)
{
    PalettePick(ui_.Picture2->surface(), *ui_.Shape1, document_.surface(), cd_, X, Y);
}

void Form1::Image1_Click()
{
    ColourDialog(this, cd_, *ui_.Shape1, document_.surface());
}

void Form1::Linewidth_MouseDown(std::int16_t, std::int16_t, float X, float Y)
{
    // A press lies on the area; held to it, any X and Y round to a point without overflow.
    const auto within = [](float v, int size) {
        return std::isnan(v) ? 0.0 : std::clamp(double(v), 0.0, double(std::max(size - 1, 0)));
    };
    const QPointF at(within(X, ui_.Linewidth->width()), within(Y, ui_.Linewidth->height()));
    CreateWidthMenu();
    ui_.mnupt->popup(ui_.Linewidth->mapToGlobal(at.toPoint()));
}

void Form1::pt_Click(int index)
{
    ui_.Line1->SetBorderWidth(index);
    document_.surface().SetDrawWidth(index);
    CreateWidthMenu();
    for (int i = 1; i <= 8; ++i)
        ui_.pt[std::size_t(i)]->setChecked(false);
    ui_.pt[std::size_t(index)]->setChecked(true);
}
