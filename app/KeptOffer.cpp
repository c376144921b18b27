#include "app/Form1.h"

#include "app/Keeper.h"
#include "core/NativePath.h"
#include "files/PictureLoader.h"
#include "files/keep/Slots.h"
#include "view/Canvas.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// Names the drawing as its title did, with the canvas size, and tells when it was kept.
QString Question(const KeptInfo& info)
{
    const QString name = DisplayPath(PathFromNative(info.name));
    const QString when = QLocale().toString(QDateTime::fromMSecsSinceEpoch(info.keptAt), QLocale::ShortFormat);
    return QStringLiteral("A drawing from an earlier run was not saved:\n\n%1\nkept %2\n\nRestore it to "
                          "go on drawing, or discard it. Closing this question keeps it for the next "
                          "start.")
        .arg(Title(name, info.size), when);
}

// The window size whose layout gives the canvas that size.
QSize FormSizeFor(QSize canvas, const Twips& twips)
{
    QSize form(int(std::ceil(canvas.width() + Design::BandWidth / twips.perPixelX)), canvas.height());
    const auto laidOut = [&] { return LayOut(form, twips, QString()).canvas; };
    while (laidOut().width() > canvas.width() && form.width() > 1)
        form.rwidth()--;
    while (laidOut().width() < canvas.width())
        form.rwidth()++;
    while (laidOut().height() < canvas.height())
        form.rheight()++;
    return form;
}

} // namespace

void Form1::OfferKeptCopies()
{
    if (!keeper_->On())
        return;
    // No folder yet, as before the first copy ever: this one call is all it costs.
    const KeptFolder folder = KeptFolder::Open();
    if (!folder.IsOpen())
        return;
    PruneSlots(folder, QDateTime::currentSecsSinceEpoch());
    QStringList damaged;
    for (const QByteArray& id : KeptSlots(folder)) {
        Slot slot = Slot::Take(folder, id);
        if (!slot.IsHeld())
            continue; // its window runs
        const ReadKept read = slot.Read();
        QString damage = read.error;
        if (damage.isEmpty()) {
            const KeptAnswer answer = dialogs_.OfferKept(this, Question(read.info));
            if (answer == KeptAnswer::Discard)
                slot.Remove();
            if (answer != KeptAnswer::Restore)
                continue;
            // One drawing a start: a second would lie over the first, which only its undo
            // would then hold. The others are offered at the next start.
            if (RestoreKept(slot, read.info, damage) || damage.isEmpty())
                break;
        }
        slot.SetAside();
        damaged << damage;
    }
    if (damaged.isEmpty())
        return;
    const QString folderShown = DisplayPath(PathFromNative(folder.path));
    dialogs_.Message(this, damaged.size() == 1
                               ? QStringLiteral("A kept drawing could not be read (%1). It was set aside "
                                                "in %2 and will not be offered again.")
                                     .arg(damaged.front(), folderShown)
                               : QStringLiteral("%1 kept drawings could not be read (%2). They were set "
                                                "aside in %3 and will not be offered again.")
                                     .arg(damaged.size())
                                     .arg(damaged.join(QStringLiteral("; ")), folderShown));
}

bool Form1::RestoreKept(Slot& slot, const KeptInfo& info, QString& damage)
{
    // Outside input like any picture: the copy goes through the loader that Open uses.
    LoadedPicture picture = LoadPicture(PathFromNative(slot.CopyPath()), document_.surface().BackColor());
    if (!picture.ok() || picture.image.size() != info.size) {
        damage = picture.ok() ? QStringLiteral("the copy is damaged or incomplete") : picture.error;
        return false;
    }
    // The canvas takes the size the drawing had, as far as the window can.
    resize(FormSizeFor(info.size, twips_));
    Form_Resize();
    if (const QString error = document_.RestorePicture(std::move(picture.image), PathFromNative(info.name));
        !error.isEmpty()) {
        dialogs_.Message(this, QStringLiteral("Could not restore the kept drawing: %1.").arg(error));
        return false;
    }
    Form_Resize();
    ui_.Picture1->Refresh();
    // A canvas that could not grow to the drawing's size shows only part of it: the slot then
    // stays as it is.
    const QSize canvas = document_.surface().Size();
    if (canvas.expandedTo(info.size) == canvas)
        keeper_->Adopt(std::move(slot));
    else
        keeper_->Changed();
    return true;
}
