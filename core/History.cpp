#include "core/History.h"

#include "surface/Surface.h"

#include <utility>

std::size_t History::BytesOf(const Entry& entry)
{
    const Step& step = entry.step;
    return sizeof(Entry) + step.changes.Bytes()
           + (step.docName ? std::size_t(step.docName->capacity()) * sizeof(QChar) : 0);
}

void History::Record(Step step)
{
    while (CanRedo())
        DropBack();
    Entry entry{std::move(step), next_++};
    bytes_ += BytesOf(entry);
    steps_.push_back(std::move(entry));
    done_ = steps_.size();
    Trim(steps_.size() - 1);
}

void History::DropFront()
{
    bytes_ -= BytesOf(steps_.front());
    before_ = steps_.front().mark;
    steps_.pop_front();
    if (done_ > 0)
        --done_;
}

void History::DropBack()
{
    bytes_ -= BytesOf(steps_.back());
    steps_.pop_back();
}

void History::Trim(std::size_t keep)
{
    while (bytes_ > budget_) {
        if (CanUndo() && keep != 0) {
            DropFront();
            --keep;
        } else if (CanRedo() && keep != steps_.size() - 1) {
            DropBack();
            ++redoesDropped_;
        } else {
            break;
        }
    }
}

History::Dropped History::DropOne()
{
    if (CanRedo()) {
        DropBack();
        return Dropped::Redoable;
    }
    if (CanUndo()) {
        DropFront();
        return Dropped::Undoable;
    }
    return Dropped::Nothing;
}

bool History::Revert(Entry& entry, Surface& canvas, QString& docName)
{
    const std::size_t before = BytesOf(entry);
    Step& step = entry.step;
    if (!canvas.Revert(step.changes))
        return false;
    if (step.docName)
        std::swap(*step.docName, docName);
    // Putting an image back whole keeps the one it replaced, which may be of another size.
    bytes_ = bytes_ - before + BytesOf(entry);
    return true;
}

bool History::Undo(Surface& canvas, QString& docName)
{
    if (!CanUndo() || !Revert(steps_[done_ - 1], canvas, docName))
        return false;
    --done_;
    Trim(done_);
    return true;
}

bool History::Redo(Surface& canvas, QString& docName)
{
    if (!CanRedo() || !Revert(steps_[done_], canvas, docName))
        return false;
    ++done_;
    Trim(done_ - 1);
    return true;
}

void History::Clear()
{
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    before_ = next_++;
}
