#pragma once

#include "core/History.h"
#include "surface/Journal.h"
#include "surface/Surface.h"

#include <QImage>
#include <QSize>
#include <QString>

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

    // Ends the step in progress: what changed since the last step becomes one step of the
    // history. False when a change could not be kept; then nothing before it can be undone.
    bool EndStep();

    // What an undo or a redo did, and whether it gave the document another name.
    struct Reverted {
        enum Outcome { Done, NothingToDo, NoMemory };
        Outcome outcome = NothingToDo;
        bool renamed = false;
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
    // The canvas was saved under the name: the document takes it and is clean. No step.
    void MarkSaved(const QString& name);

    // Whether the last step leaves the canvas as it was last saved or opened, or as it started.
    bool IsClean() const { return history_.Position() == clean_; }
    // Moves on with every step recorded, undo, redo, replaced picture, save and new name, so
    // that a watcher can tell cheaply that something changed since it last looked.
    std::uint64_t Revision() const { return revision_; }

private:
    // Ends the step, naming the name the document had before it.
    bool EndStep(std::optional<QString> nameBefore);
    Reverted Revert(bool undo);
    QString Replace(QImage picture, std::optional<QString> name, bool clean);

    Journal journal_; // before the surface, which tells it of every change
    Surface surface_;
    History history_;
    QString docName_;
    History::Mark clean_ = history_.Position();
    std::uint64_t revision_ = 0;
};
