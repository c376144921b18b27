#include "core/Document.h"

#include <utility>

Document::Document(QSize size) : surface_(size)
{
    surface_.SetJournal(&journal_);
    journal_.SetRoomMaker([this] { return MakeRoom(); });
}

bool Document::MakeRoom()
{
    switch (history_.DropOne()) {
    case History::Dropped::Nothing:
        return false;
    case History::Dropped::Redoable:
        ++dropped_.redoesDropped;
        break;
    case History::Dropped::Undoable:
        ++dropped_.undoesDropped;
        break;
    }
    ++revision_;
    return true;
}

void Document::SetDocName(const QString& name)
{
    docName_ = name;
    ++revision_;
}

bool Document::StartWith(QImage picture)
{
    if (!surface_.SetPicture(std::move(picture)))
        return false;
    // The picture the program starts with is where the history begins, not a step of it.
    journal_.TakeStep(surface_.Buffer());
    clean_ = history_.Position();
    ++revision_;
    return true;
}

Document::Kept Document::EndStep() { return EndStep(std::nullopt); }

Document::Kept Document::EndStep(std::optional<QString> nameBefore)
{
    bool lost = false;
    // A blank surface holds nothing drawn to finish; laying it down would fill what an Open replaces.
    Changes changes = surface_.Blank() ? journal_.TakeStep(QImage(), &lost)
                                       : journal_.TakeStep(surface_.Buffer(), &lost);
    Kept kept = std::exchange(dropped_, Kept());
    // A change that could not be kept cannot be undone, nor can anything before it.
    if (lost) {
        kept.stepLost = true;
        history_.Clear();
        ++revision_;
        return kept;
    }
    if (nameBefore == docName_)
        nameBefore.reset();
    if (changes.Empty() && !nameBefore)
        return kept;
    // The steps that could have been redone go with any new step.
    kept.redoesDropped = 0;
    history_.Record({std::move(changes), std::move(nameBefore)});
    ++revision_;
    return kept;
}

Document::Reverted Document::Undo() { return Revert(true); }

Document::Reverted Document::Redo() { return Revert(false); }

Document::Reverted Document::Revert(bool undo)
{
    // Whatever changed since the last step is a step of its own first.
    EndStep();
    if (!(undo ? history_.CanUndo() : history_.CanRedo()))
        return {};
    const QString name = docName_;
    const std::size_t redoesDropped = history_.RedoesDropped();
    if (!(undo ? history_.Undo(surface_, docName_) : history_.Redo(surface_, docName_)))
        return {Reverted::NoMemory};
    ++revision_;
    return {Reverted::Done, docName_ != name, history_.RedoesDropped() - redoesDropped};
}

QString Document::ReplacePicture(QImage picture, std::optional<QString> name)
{
    const bool opened = name.has_value();
    return Replace(std::move(picture), std::move(name), opened);
}

QString Document::RestorePicture(QImage picture, const QString& name)
{
    return Replace(std::move(picture), name, false);
}

QString Document::Replace(QImage picture, std::optional<QString> name, bool clean)
{
    // A new picture is a step of its own, which gives back the earlier picture and name.
    EndStep();
    if (!surface_.SetPicture(std::move(picture)))
        return QStringLiteral("there is not enough memory for it");
    QString before = docName_;
    if (name)
        docName_ = std::move(*name);
    EndStep(std::move(before));
    if (clean)
        clean_ = history_.Position();
    ++revision_;
    return {};
}

QString Document::PastePicture(const QImage& picture)
{
    EndStep();
    if (!surface_.PaintPicture(picture))
        return QStringLiteral("there is not enough memory for it");
    EndStep();
    return {};
}

void Document::MarkSaved(const QString& name)
{
    // What was drawn since the last step is in the file too.
    EndStep();
    docName_ = name;
    clean_ = history_.Position();
    ++revision_;
}
