#include "files/OpenSave.h"

#include "core/CommonDialog.h"
#include "core/Document.h"
#include "core/NativePath.h"
#include "files/PictureLoader.h"
#include "files/PictureSaver.h"

FileOutcome SaveCommand(FileContext& ctx)
{
    ctx.cd.Filter = SaveFilter;
    // No to replacing a file goes back to the dialog, with the name still in it.
    CommonDialog::StartName start = CommonDialog::StartName::WithExtension;
    QString path, shown;
    for (;;) {
        if (!ctx.cd.ShowSave(ctx.parent, start))
            return {};
        path = ctx.cd.FileName;
        shown = DisplayPath(path);
        const SaveTarget target = ExamineSaveTarget(path);
        if (!target.error.isEmpty())
            return {std::nullopt, QStringLiteral("Could not save %1: %2").arg(shown, target.error)};
        if (!target.holdsOtherFile
            || ctx.dialogs.Ask(ctx.parent, QStringLiteral("%1 already exists and is not a bitmap. "
                                                          "Replace it with a bitmap of the canvas?")
                                               .arg(shown)))
            break;
        start = CommonDialog::StartName::AsChosen;
    }
    const Surface& canvas = ctx.document.surface();
    const QString error = SavePicture(canvas.Buffer(), canvas.Size(), path);
    if (!error.isEmpty())
        return {std::nullopt, QStringLiteral("Could not save %1: %2").arg(shown, error)};
    ctx.document.MarkSaved(path);
    return {path, {}};
}

FileOutcome OpenCommand(FileContext& ctx)
{
    ctx.cd.Filter = OpenFilter;
    if (!ctx.cd.ShowOpen(ctx.parent))
        return {};
    return OpenPictureFile(ctx, ctx.cd.FileName);
}

FileOutcome OpenPictureFile(FileContext& ctx, const QString& path)
{
    ctx.cd.FileName = path;
    const Surface& canvas = ctx.document.surface();
    LoadedPicture picture = LoadPicture(path, canvas.BackColor(), canvas.Size());
    // A picture of the canvas's size becomes its image without a copy.
    if (picture.ok())
        picture.error = ctx.document.ReplacePicture(std::move(picture.image), path);
    if (!picture.ok())
        return {std::nullopt,
                QStringLiteral("Could not open %1: %2").arg(DisplayPath(path), picture.error)};
    // A picture that ended early shows what could be read, and says so.
    return {path, picture.notice};
}
