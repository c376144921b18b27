#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;
struct FileContext;
struct FileOutcome;

// The picture types a paste reads, the best first: the loader reads each of them.
inline const QStringList PastedTypes{QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                     QStringLiteral("image/jpeg"), QStringLiteral("image/gif")};

// The one local file that the clipboard or a drag names, as a file manager copies or drags
// it, by its exact bytes; empty for none, several, or a name that is no local file.
QString OneLocalFile(const QMimeData* mime);
// Whether it offers a picture's bytes of a type a paste reads, by its types alone.
bool OffersPicture(const QMimeData* mime);
// What a paste reads of the data, in data of its own, for when the data is gone, as a drag's is
// once it is dropped: the one local file, or else the bytes of the best picture type.
std::unique_ptr<QMimeData> CopyForPaste(const QMimeData* mime);

// Pastes what the clipboard or a drop holds. One local file opens as the open dialog's choice
// would. A picture's bytes are read within the limits of Open and laid over the canvas's
// top-left as one step, the document's name kept; a picture refused says why and changes
// nothing. Anything else, text among it, does nothing and says nothing.
FileOutcome PasteCommand(FileContext& ctx, const QMimeData* mime);
