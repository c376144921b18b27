#include "app/Form1.h"

#include "files/OpenSave.h"
#include "files/Paste.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <memory>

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
    // The drag's source hears the answer at once; the file opens, or the picture is pasted as
    // Ctrl+V pastes it, and anything about it is said, after the drop is over. The drag's data
    // goes with the drop: what a paste reads of it is copied first.
    event->acceptProposedAction();
    const std::shared_ptr<const QMimeData> carried = CopyForPaste(mime);
    QMetaObject::invokeMethod(this, [this, carried] { PasteOffered(carried.get()); }, Qt::QueuedConnection);
}

void Form1::OpenDropped(const QString& path)
{
    FileContext files = Files();
    ShowOutcome(OpenPictureFile(files, path));
}
