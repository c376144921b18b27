#pragma once

#include "core/History.h"
#include "surface/Journal.h"
#include "surface/Surface.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The picture being edited, and what is known of it: its surface, the journal that hears of
// every change of its pixels, the history of the steps those changes make, its name, and the
// place in the history last saved or opened, where it is clean. It is no widget: the window
// owns it, and a view shows its surface.
class Document {
public:
    explicit Document(QSize size = QSize(1, 1));
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    const History& history() const { return history_; }
    const QString& docName() const { return docName_; }
    // Names the document, as start-up does; no step.
    void SetDocName(const QString& name);

    // The picture the document starts from: no step, and clean. False, with nothing changed,
    // when there is no memory for it.
    bool StartWith(QImage picture);

    // What a step could not keep, for lack of memory while it was recorded: the older steps
    // forgotten to make room for it (those that could have been redone go first, and are told
    // only when the step changed nothing, since a step drops them anyway), or the step itself.
    // A step lost takes every older step with it: undoing them would put back pixels under
    // what it changed, which nothing could take away again.
    struct Kept {
        bool stepLost = false;
        std::size_t undoesDropped = 0;
        std::size_t redoesDropped = 0;
        bool All() const { return !stepLost && undoesDropped == 0 && redoesDropped == 0; }
    };
    // Ends the step in progress: what changed since the last step becomes one step of the
    // history.
    Kept EndStep();

    // What an undo or a redo did, whether it gave the document another name, and how many
    // steps that could have been redone the history's budget could not keep.
    struct Reverted {
        enum Outcome { Done, NothingToDo, NoMemory };
        Outcome outcome = NothingToDo;
        bool renamed = false;
        std::size_t redoesDropped = 0;
    };
    // Each ends the step in progress first, which is then the step undone.
    Reverted Undo();
    Reverted Redo();

    // The picture replaces the canvas's in one step of its own. With a name, as an Open: the
    // document takes the name, which the step also gives back, and is clean. Without, as a
    // paste: a change like a stroke. Empty on success; else why not, and nothing changed.
    QString ReplacePicture(QImage picture, std::optional<QString> name);
    // The picture replaces the canvas's in one step that names the document, as an Open, but
    // the document is not clean: a drawing brought back that no file holds.
    QString RestorePicture(QImage picture, const QString& name);
    // The picture is laid over the canvas at its top-left, clipped to it, in one step of its
    // own that keeps only the pixels it covers; the rest of the drawing and the name stay.
    // Empty on success; else why not, and nothing changed.
    QString PastePicture(const QImage& picture);
    // The canvas was saved under the name: the document takes it and is clean. No step.
    void MarkSaved(const QString& name);

    // Whether the last step leaves the canvas as it was last saved or opened, or as it started.
    bool IsClean() const { return history_.Position() == clean_; }
    // Moves on with every step recorded, undo, redo, replaced picture, save and new name, so
    // that a watcher can tell cheaply that something changed since it last looked.
    std::uint64_t Revision() const { return revision_; }

private:
    // Ends the step, naming the name the document had before it.
    Kept EndStep(std::optional<QString> nameBefore);
    Reverted Revert(bool undo);
    QString Replace(QImage picture, std::optional<QString> name, bool clean);
    // Forgets a step of the history for the journal, which has no memory left.
    bool MakeRoom();

    Journal journal_; // before the surface, which tells it of every change
    Surface surface_;
    History history_;
    QString docName_;
    History::Mark clean_ = history_.Position();
    std::uint64_t revision_ = 0;
    Kept dropped_; // what MakeRoom() forgot since the last step ended
};
