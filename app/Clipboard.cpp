#include "app/Form1.h"

#include "files/ClipboardImage.h"
#include "files/Export.h"
#include "files/OpenSave.h"
#include "files/Paste.h"
#include "view/Canvas.h"

#include <QClipboard>
#include <QGuiApplication>

void Form1::Copy()
{
    if (!KeysWork())
        return;
    const Surface& canvas = document_.surface();
    std::unique_ptr<ClipboardImage> image = ClipboardImage::Copy(canvas.Buffer(), canvas.Size(), copied_);
    if (!image)
        return dialogs_.Message(this, QStringLiteral("Could not copy the canvas: there is not enough memory."));
    copied_ = image.get();
    // The clipboard owns it from here on, and drops the image it held before.
    QGuiApplication::clipboard()->setMimeData(image.release());
}

void Form1::Paste()
{
    if (KeysWork())
        PasteOffered(QGuiApplication::clipboard()->mimeData());
}

void Form1::PasteOffered(const QMimeData* mime)
{
    FileContext files = Files();
    ShowOutcome(PasteCommand(files, mime));
}

void Form1::Export()
{
    if (!KeysWork())
        return;
    FileContext files = Files();
    const ExportOutcome outcome = ExportCommand(files, exportName_);
    if (!outcome.name.isEmpty())
        exportName_ = outcome.name;
    if (!outcome.message.isEmpty())
        dialogs_.Message(this, outcome.message);
}
