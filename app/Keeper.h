#pragma once

#include "files/keep/KeepWriter.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class DialogHost;
class Document;
class QWidget;

// Keeps a copy of the canvas while it holds changes that no file has, in the window's own slot
// of the state folder, so that a drawing outlives a crash, a kill or a close. The copy is taken
// on the window's thread a moment after a step ends, never while a button is held on the
// canvas, copying only what changed; the writer's thread writes it. A close writes it at once.
class Keeper final : public QObject {
    Q_OBJECT

public:
    // DAUB_KEEP=off keeps no copies and offers none back.
    static bool Enabled();
    // How long after a step the copy is taken: within the three seconds promised, with time to
    // spare for the writing.
    static constexpr std::chrono::milliseconds Delay{2000};

    Keeper(Document& document, QWidget& window, DialogHost& dialogs, std::function<bool()> buttonHeld);
    ~Keeper() override;

    bool On() const { return on_; }
    // The document may have changed: a step ended, or an undo, a redo, an Open or a Save ran.
    void Changed();
    // The window closes: the copy is brought up to date at once, or removed when the canvas
    // is as last saved or opened.
    void Close();
    // A slot whose drawing this window brought back: it goes once this window's own copy holds
    // the drawing, which is taken at once.
    void Adopt(Slot slot);

    // Tests and benchmarks shorten the delay, take the copy when they choose, and wait for the
    // writer to finish what it was given.
    void SetDelay(std::chrono::milliseconds delay) { timer_.setInterval(delay); }
    void TakeCopy();
    void Settle();

private:
    void Prepare();
    void WriterDone(int error);
    void Tell(int error);
    KeptInfo Info() const;

    Document& document_;
    QWidget& window_;
    DialogHost& dialogs_;
    std::function<bool()> buttonHeld_;
    const bool on_;
    bool closed_ = false;
    QTimer timer_;
    bool due_ = false;      // a copy is due, waiting for the button or the writer
    bool haveCopy_ = false; // the writer may hold a copy, or slots brought back
    std::optional<std::uint64_t> taken_; // the revision last handed to the writer
    int untold_ = 0;   // a failure to tell once no button is held
    bool told_ = false; // a failure is told once a run
    KeepWriter writer_;
};
