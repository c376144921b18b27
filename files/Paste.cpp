#include "files/Paste.h"

#include "core/Document.h"
#include "core/NativePath.h"
#include "files/ClipboardImage.h"
#include "files/OpenSave.h"
#include "files/PictureLoader.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString Pasted = QStringLiteral("The pasted picture");
const QString UriList = QStringLiteral("text/uri-list");
const QString GnomeCopied = QStringLiteral("x-special/gnome-copied-files");

// A file's URL by the exact bytes of its path; empty for anything but a local file.
QString LocalPath(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    // The percent-encoded path holds the name's bytes, UTF-8 or not.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// GNOME's file managers copy files as "copy" or "cut", then a URL a line.
QList<QUrl> GnomeCopiedFiles(const QMimeData* mime)
{
    const QList<QByteArray> lines = mime->data(GnomeCopied).split('\n');
    QList<QUrl> urls;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            urls << QUrl::fromEncoded(lines[i].trimmed());
    return urls;
}

} // namespace

QString OneLocalFile(const QMimeData* mime)
{
    if (!mime)
        return {};
    QList<QUrl> urls;
    if (mime->hasUrls())
        urls = mime->urls();
    else if (mime->hasFormat(GnomeCopied))
        urls = GnomeCopiedFiles(mime);
    return urls.size() == 1 ? LocalPath(urls.front()) : QString();
}

bool OffersPicture(const QMimeData* mime)
{
    if (!mime)
        return false;
    for (const QString& type : PastedTypes)
        if (mime->hasFormat(type))
            return true;
    return false;
}

std::unique_ptr<QMimeData> CopyForPaste(const QMimeData* mime)
{
    auto copy = std::make_unique<QMimeData>();
    if (!OneLocalFile(mime).isEmpty()) {
        // The names as they came, whatever bytes their paths hold.
        for (const QString& type : {UriList, GnomeCopied})
            if (mime->hasFormat(type))
                copy->setData(type, mime->data(type));
        return copy;
    }
    for (const QString& type : PastedTypes) {
        if (!mime || !mime->hasFormat(type))
            continue;
        copy->setData(type, mime->data(type));
        if (!copy->data(type).isEmpty())
            break;
    }
    return copy;
}

FileOutcome PasteCommand(FileContext& ctx, const QMimeData* mime)
{
    if (const QString file = OneLocalFile(mime); !file.isEmpty())
        return OpenPictureFile(ctx, file);
    const auto failed = [](const QString& reason) {
        return FileOutcome{std::nullopt, QStringLiteral("Could not paste the picture: %1").arg(reason)};
    };
    // The canvas copied from this program is its own pixels already.
    if (const auto* own = qobject_cast<const ClipboardImage*>(mime)) {
        const QString error = ctx.document.PastePicture(own->Pixels());
        return error.isEmpty() ? FileOutcome{} : failed(error);
    }
    for (const QString& type : PastedTypes) {
        if (!mime || !mime->hasFormat(type))
            continue;
        const QByteArray bytes = mime->data(type);
        // Nothing came of this type; another may still hold the picture.
        if (bytes.isEmpty())
            continue;
        const Surface& canvas = ctx.document.surface();
        LoadedPicture picture = LoadPictureBytes(bytes, Pasted, canvas.BackColor(), canvas.Size());
        if (picture.ok())
            picture.error = ctx.document.PastePicture(picture.image);
        if (!picture.ok())
            return failed(picture.error);
        return {std::nullopt, picture.notice};
    }
    if (OffersPicture(mime))
        return failed(QStringLiteral("the program that holds it handed over nothing"));
    return {};
}
