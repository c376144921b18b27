#include "files/OpenSave.h"

#include "files/PictureLoader.h"
#include "files/PictureSaver.h"
#include "core/CommonDialog.h"
#include "surface/Surface.h"

void SaveCommand(FileContext& ctx)
{
    ctx.cd.Filter = SaveFilter;
    if (!ctx.cd.ShowSave(ctx.parent))
        return;
    const QString path = ctx.cd.FileName;
    if (const QString error = SavePicture(ctx.canvas.Image(), path); !error.isEmpty()) {
        ctx.dialogs.Message(ctx.parent, QStringLiteral("Could not save %1: %2").arg(path, error));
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
    const LoadedPicture picture = LoadPicture(path, ctx.canvas.BackColor());
    if (!picture.ok()) {
        ctx.dialogs.Message(ctx.parent,
                            QStringLiteral("Could not open %1: %2").arg(path, picture.error));
        return false;
    }
    ctx.canvas.SetPicture(picture.image);
    ctx.docName = path;
    ctx.layoutAndTitle();
    return true;
}
