#include "app/Form1.h"

#include "files/OpenSave.h"
#include "files/Paste.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// One local file, or a picture's bytes as a browser or an image viewer drags them; never
// text, nor several files.
bool Takes(const QMimeData* mime) { return !OneLocalFile(mime).isEmpty() || OffersPicture(mime); }

} // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (KeysWork() && Takes(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event)
{
    if (KeysWork() && Takes(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!KeysWork() || !Takes(mime))
        return event->ignore();
    event->acceptProposedAction();
    // A file opens as Load opens it; a picture's bytes are pasted as Ctrl+V pastes them.
    PasteOffered(mime);
}

void Form1::OpenDropped(const QString& path)
{
    FileContext files = Files();
    ShowOutcome(OpenPictureFile(files, path));
}
