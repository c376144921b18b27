#include "files/Export.h"

#include "core/DialogHost.h"
#include "core/Document.h"
#include "core/NativePath.h"
#include "files/FileWriting.h"
#include "files/OpenSave.h"
#include "files/PictureSaver.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {

struct Kind {
    ExportFormat format;
    const char* suffix; // the one a name without its own gets
    const char* writer; // Qt's name for the format
};
constexpr Kind Kinds[] = {{ExportFormat::Png, "png", "png"},
                          {ExportFormat::Jpeg, "jpg", "jpeg"},
                          {ExportFormat::Bitmap, "bmp", "bmp"}};

const Kind& KindOf(ExportFormat format)
{
    for (const Kind& kind : Kinds)
        if (kind.format == format)
            return kind;
    return Kinds[0];
}

std::optional<ExportFormat> FormatOfSuffix(const QString& suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("png"))
        return ExportFormat::Png;
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return ExportFormat::Jpeg;
    if (s == QLatin1String("bmp"))
        return ExportFormat::Bitmap;
    return std::nullopt;
}

// The canvas's visible pixels, shared with the canvas: the writers only read them.
QImage Visible(const Surface& canvas)
{
    const QImage& buffer = canvas.Buffer();
    const QSize size = canvas.Size().boundedTo(buffer.size());
    return QImage(buffer.constBits(), size.width(), size.height(), buffer.bytesPerLine(), buffer.format());
}

// Writes the pixels in the format as Save writes its file; empty, or why it could not.
QString Write(const QImage& pixels, ExportFormat format, const QString& path)
{
    if (format == ExportFormat::Bitmap)
        return SaveFile(BitmapContent(pixels, pixels.size()), path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, KindOf(format).writer);
    // A PNG is compressed as zlib does by default.
    writer.setQuality(format == ExportFormat::Jpeg ? JpegQuality : -1);
    if (!writer.write(pixels))
        return writer.errorString();
    return SaveFile(BytesContent(std::move(bytes)), path);
}

} // namespace

ExportTarget ExportTargetFor(const QString& name, const QString& filter)
{
    if (const auto format = FormatOfSuffix(QFileInfo(name).suffix()))
        return {name, *format};
    // A folder's name gets no suffix: it is refused as the folder it names.
    if (name.endsWith('/'))
        return {name, ExportFormat::Png};
    const qsizetype index = std::max<qsizetype>(ExportFilters.indexOf(filter), 0);
    const Kind& kind = Kinds[index];
    return {name + '.' + QLatin1String(kind.suffix), kind.format};
}

QString ExportOffer(const QString& lastName, const QString& docName)
{
    if (!lastName.isEmpty())
        return lastName;
    const QFileInfo info(docName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.completeBaseName().isEmpty())
        return docName + QStringLiteral(".png");
    return docName.left(docName.size() - suffix.size()) + QStringLiteral("png");
}

ExportOutcome ExportCommand(FileContext& ctx, const QString& lastName)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.title = QStringLiteral("Export");
    request.nameFilters = ExportFilters;
    request.fileName = ExportOffer(lastName, ctx.document.docName());
    const auto offered = FormatOfSuffix(QFileInfo(request.fileName).suffix());
    request.selectedFilter = ExportFilters[qsizetype(offered.value_or(ExportFormat::Png))];
    ExportOutcome outcome;
    // No to replacing a file goes back to the dialog, with the name and the filter still in it.
    for (;;) {
        const std::optional<FileChoice> choice = ctx.dialogs.GetFileName(ctx.parent, request);
        if (!choice || choice->fileName.isEmpty())
            return outcome;
        const ExportTarget target = ExportTargetFor(choice->fileName, choice->nameFilter);
        outcome.name = target.path;
        const QString shown = DisplayPath(target.path);
        const auto failed = [&](const QString& reason) {
            outcome.message = QStringLiteral("Could not export %1: %2").arg(shown, reason);
            return outcome;
        };
        const SaveTarget place = ExamineSaveTarget(target.path);
        if (!place.error.isEmpty())
            return failed(place.error);
        if (!place.exists
            || ctx.dialogs.Ask(ctx.parent, QStringLiteral("%1 already exists. Replace it?").arg(shown))) {
            const QString error = Write(Visible(ctx.document.surface()), target.format, target.path);
            return error.isEmpty() ? outcome : failed(error);
        }
        request.fileName = target.path;
        request.selectedFilter = choice->nameFilter;
    }
}
