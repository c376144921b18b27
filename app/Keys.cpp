#include "app/Form1.h"

#include "app/Keeper.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <QAbstractButton>
#include <QShortcut>

void Form1::CreateShortcuts()
{
    // Each works wherever the focus is in the window. No key closes it: nothing asks before
    // closing, so a stray key must not cost a drawing.
    const auto add = [this](const QList<QKeySequence>& keys, auto command) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command] {
            if (KeysWork())
                command();
        });
    };
    const auto clickButton = [this](int index) {
        return [this, index] { ui_.Toolbar1->Button(index)->click(); };
    };
    add(QKeySequence::keyBindings(QKeySequence::Undo), [this] { Undo(); });
    QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redo.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redo.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    add(redo, [this] { Redo(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_S)}, clickButton(Toolbar::SaveButton));
    add({QKeySequence(Qt::CTRL | Qt::Key_O)}, clickButton(Toolbar::LoadButton));
    // Plus takes Shift on many keyboards, where the same key without it gives "=".
    QList<QKeySequence> zoomIn = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    if (!zoomIn.contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)))
        zoomIn.append(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    add(zoomIn, [this] { ZoomKey(1); });
    add(QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { ZoomKey(-1); });
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { ZoomKey(0); });
    add(QKeySequence::keyBindings(QKeySequence::Copy), [this] { Copy(); });
    add(QKeySequence::keyBindings(QKeySequence::Paste), [this] { Paste(); });
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { Export(); });
    // A capital letter is its key's code: nothing to parse.
    for (const Tools::ToolInfo& tool : Tools::Table)
        add({QKeySequence(Qt::Key(tool.key))}, clickButton(tool.buttonIndex));
}

void Form1::Undo() { Revert(true); }

void Form1::Redo() { Revert(false); }

void Form1::Revert(bool undo)
{
    if (!KeysWork())
        return;
    const Document::Reverted done = undo ? document_.Undo() : document_.Redo();
    if (done.outcome == Document::Reverted::NoMemory)
        dialogs_.Message(this, QStringLiteral("Could not %1: there is not enough memory.")
                                   .arg(undo ? QStringLiteral("undo") : QStringLiteral("redo")));
    if (done.renamed)
        Form_Resize();
    ui_.Picture1->Refresh();
    keeper_->Changed();
    if (done.redoesDropped > 0)
        dialogs_.Message(this, QStringLiteral("The history keeps at most %1 MiB: %2 of the changes "
                                              "undone could not be kept, and can no longer be "
                                              "redone.")
                                   .arg(History::Budget >> 20)
                                   .arg(done.redoesDropped));
}
