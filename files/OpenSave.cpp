#include "files/OpenSave.h"

#include "core/CommonDialog.h"
#include "core/NativePath.h"
#include "files/PictureLoader.h"
#include "files/PictureSaver.h"
#include "surface/Surface.h"

void SaveCommand(FileContext& ctx)
{
    ctx.cd.Filter = SaveFilter;
    if (!ctx.cd.ShowSave(ctx.parent))
        return;
    const QString path = ctx.cd.FileName;
    const QString shown = DisplayPath(path);
    const SaveTarget target = ExamineSaveTarget(path);
    if (!target.error.isEmpty()) {
        ctx.dialogs.Message(ctx.parent, QStringLiteral("Could not save %1: %2").arg(shown, target.error));
        return;
    }
    if (target.holdsOtherFile
        && !ctx.dialogs.Ask(ctx.parent, QStringLiteral("%1 already exists and is not a bitmap. "
                                                       "Replace it with a bitmap of the canvas?")
                                            .arg(shown)))
        return;
    const QString error = SavePicture(ctx.canvas.Buffer(), ctx.canvas.Size(), path);
    if (!error.isEmpty()) {
        ctx.dialogs.Message(ctx.parent, QStringLiteral("Could not save %1: %2").arg(shown, error));
        return;
    }
    ctx.docName = path;
    ctx.layoutAndTitle();
}

void OpenCommand(FileContext& ctx)
{
    ctx.cd.Filter = OpenFilter;
    if (!ctx.cd.ShowOpen(ctx.parent))
        return;
    OpenPictureFile(ctx, ctx.cd.FileName);
}

bool OpenPictureFile(FileContext& ctx, const QString& path)
{
    ctx.cd.FileName = path;
    LoadedPicture picture = LoadPicture(path, ctx.canvas.BackColor(), ctx.canvas.Size());
    // A picture of the canvas's size becomes its image without a copy.
    if (picture.ok() && !ctx.canvas.SetPicture(std::move(picture.image)))
        picture.error = QStringLiteral("there is not enough memory for it");
    if (!picture.ok()) {
        ctx.dialogs.Message(ctx.parent, QStringLiteral("Could not open %1: %2")
                                            .arg(DisplayPath(path), picture.error));
        return false;
    }
    ctx.docName = path;
    ctx.layoutAndTitle();
    if (!picture.notice.isEmpty())
        ctx.dialogs.Message(ctx.parent, picture.notice);
    return true;
}
