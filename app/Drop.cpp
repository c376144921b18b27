#include "app/Form1.h"

#include "core/NativePath.h"
#include "files/OpenSave.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The one local file a drag carries, by its exact bytes; empty for anything else.
QString DraggedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile() || !urls.front().host().isEmpty())
        return {};
    // The percent-encoded path holds the name's bytes, UTF-8 or not.
    return PathFromNative(
        QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (KeysWork() && !DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event)
{
    if (KeysWork() && !DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    if (!KeysWork() || path.isEmpty())
        return event->ignore();
    // The drag's source hears the answer at once; the file opens, and anything about it is
    // said, after the drop is over.
    event->acceptProposedAction();
    QMetaObject::invokeMethod(this, [this, path] { OpenDropped(path); }, Qt::QueuedConnection);
}

void Form1::OpenDropped(const QString& path)
{
    FileContext files = Files();
    ShowOutcome(OpenPictureFile(files, path));
}
