#pragma once

#include "surface/Changes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

class Surface;

// The undo history of the canvas: the steps done, oldest first, then the steps undone that can
// be redone. A step holds what its changes replaced, and what it did to the document's name
// when it was an Open. After every change of it, undo and redo included, it keeps at most its
// budget of bytes: it drops the oldest steps that can be undone first, then the steps that can
// be redone, farthest first; the step just recorded, undone or redone is always kept.
class History {
public:
    static constexpr std::size_t Budget = std::size_t(256) << 20;

    struct Step {
        Changes changes;
        std::optional<QString> docName; // the name before the step, for a step that changed it
    };

    // Which state of the canvas a place in the history stands for. Each step recorded gets a
    // mark of its own, never given again; a place is the mark of the last step done there.
    using Mark = std::uint64_t;

    explicit History(std::size_t budget = Budget) : budget_(budget) {}

    // A new step: the steps that could have been redone go.
    void Record(Step step);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Reverts the last step done on the canvas, and gives back the name it had before; false
    // when there is none, or no memory for it (then nothing changed).
    bool Undo(Surface& canvas, QString& docName);
    bool Redo(Surface& canvas, QString& docName);
    // Forgets every step: what the canvas shows now is a state of its own.
    void Clear();
    // Frees memory by forgetting one step: the farthest that could be redone, else the oldest
    // that could be undone. Which kind it was, or nothing when there was none.
    enum class Dropped { Nothing, Redoable, Undoable };
    Dropped DropOne();
    // Where the history stands: the mark of the last step done, or of what came before the
    // first step kept.
    Mark Position() const { return done_ > 0 ? steps_[done_ - 1].mark : before_; }

    std::size_t Bytes() const { return bytes_; }
    std::size_t Size() const { return steps_.size(); }
    // How many steps that could have been redone the budget has dropped so far.
    std::size_t RedoesDropped() const { return redoesDropped_; }

private:
    struct Entry {
        Step step;
        Mark mark;
    };

    static std::size_t BytesOf(const Entry& entry);
    bool Revert(Entry& entry, Surface& canvas, QString& docName);
    void DropFront();
    void DropBack();
    // Keeps to the budget, never dropping steps_[keep].
    void Trim(std::size_t keep);

    std::deque<Entry> steps_;
    std::size_t done_ = 0; // steps_[0, done_) can be undone, the rest redone
    std::size_t bytes_ = 0;
    std::size_t budget_;
    std::size_t redoesDropped_ = 0;
    Mark before_ = 0; // the place before steps_[0]
    Mark next_ = 1;   // the mark the next step gets
};
