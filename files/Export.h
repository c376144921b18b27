#pragma once

#include <QString>
#include <QStringList>

struct FileContext;

// The formats Export writes, and the filters its dialog offers for them in the same order.
enum class ExportFormat { Png, Jpeg, Bitmap };
inline const QStringList ExportFilters{QStringLiteral("PNG image (*.png)"),
                                       QStringLiteral("JPEG image (*.jpg *.jpeg)"),
                                       QStringLiteral("Windows bitmap (*.bmp)")};
inline constexpr int JpegQuality = 92;

// The file a name chosen in the dialog is written to, and how.
struct ExportTarget {
    QString path;
    ExportFormat format = ExportFormat::Png;
};
// The name's suffix (png; jpg or jpeg; bmp; in any case) says the format. A name without one of
// them takes the chosen filter's format, and that filter's suffix is added to it.
ExportTarget ExportTargetFor(const QString& name, const QString& filter);
// The name the dialog offers: the one exported to last, or else the document's name with its
// suffix replaced by .png.
QString ExportOffer(const QString& lastName, const QString& docName);

// What Export did: the name the dialog was accepted with, which it offers the next time (empty
// when it was cancelled), and what to tell the user.
struct ExportOutcome {
    QString name;
    QString message;
};

// Writes the whole canvas to a file chosen in a dialog titled "Export", as a PNG, a JPEG or a
// Windows bitmap, the way Save writes: the old file is replaced only once the new one is
// complete and synced, and a failure says why and changes nothing. Replacing a file asks
// first, and No goes back to the dialog. The document's name and clean mark stay as they were.
ExportOutcome ExportCommand(FileContext& ctx, const QString& lastName);
