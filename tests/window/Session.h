#pragma once

#include "Inspect.h"
#include "Xdo.h"

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// One run of the program on a display, driven as a user would and watched on the screen.
// Positions are the window's logical pixels; the session scales them to the screen's.
class Session {
public:
    struct Options {
        QString program;
        int scale = 1;
        QString display;
        // A private session bus: the program then keeps its accessibility on, for the test to
        // read as a screen reader would. None: the program gets no session bus at all.
        QString busAddress;
        // Where the program keeps its drawings; empty: a folder of this session's own.
        QString stateDir;
    };

    Session(const Options& options, const QString& workDir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program with a picture and waits for its window.
    bool Start(const QString& picture);
    // Ends the program; false when it had already stopped by itself.
    bool Stop();
    // Asks the window to close as a window manager does, and waits until the program has ended.
    bool Close(int timeoutMs);
    // Ends the program with SIGKILL, as a crash would, and waits until it has ended.
    bool Kill();
    // Cuts it off from the display as xkill does, and waits until it has ended.
    bool CutOff();
    // Destroys its window on the display from outside, and waits until it has ended by itself.
    bool DestroyWindow(int timeoutMs);
    // Ends it with SIGTERM, as a session's end does, and waits until it has ended by itself.
    bool Terminate(int timeoutMs);
    // Why the last step failed.
    const QString& error() const { return error_; }

    const QRect& frame() const { return frame_; }
    qulonglong window() const { return window_; }
    qint64 processId() const { return program_.processId(); }
    std::optional<QString> Title();
    bool WaitForTitle(const QString& title);

    // A click on a tool-strip button, then the pointer rests on the canvas.
    bool Choose(int button);
    // Waits until the screen shows that button pressed, and no other tool.
    bool WaitForPressed(int button);
    bool PickColour(int cell);
    // A click on a bare part of the tool strip, which brings the window to the front and does
    // nothing else.
    bool Activate();
    // Keys typed into the window, in xdotool's names separated by spaces ("Right", "space",
    // "ctrl+z shift+Left"), the pointer resting; the window is given the keyboard focus first if
    // it lost it.
    bool Keys(const QString& keys);
    bool ClickCanvas(QPoint p);
    // The pointer moved to rest at a point of the window, no button held.
    bool Hover(QPoint p);
    // A drag with the left button along a path, waiting at each corner until the screen shows
    // it in the stroke's colour: Qt merges pointer moves that queue up, and a merged corner
    // would be cut short.
    bool Stroke(const QList<QPoint>& path, QRgb colour);
    bool Press(const QList<QPoint>& path);
    bool MoveHeld(QPoint from, QPoint to);
    bool Release();
    // Lets go with a modifier key held, in xdotool's name ("shift").
    bool Release(const QString& modifier);
    // Lets go of a button a failed step left held.
    void LetGo();
    // Clicks save, types the path into the dialog's name field and presses Enter.
    bool SaveAs(const QString& path);
    // Presses the keys that open a file dialog, then answers it with the path as SaveAs does.
    bool OpenWithKeys(const QString& keys, const QString& path);
    // Types the path into the name field of the file dialog that is up and presses Enter.
    bool AnswerFileDialog(const QString& path);

    // Waits until a dialog of the program is up and has the keyboard focus.
    bool WaitForDialog();
    // The title of the dialog that is up.
    std::optional<QString> DialogTitle();
    // Closes the dialog that is up with Escape, as Cancel does.
    bool CancelDialog();
    bool WaitForDialogToClose();
    // Presses keys in the dialog that is up, once it has the keyboard focus.
    bool AnswerDialog(const QString& keys);
    // True when no dialog of the program opens within that time.
    bool NoDialogFor(int ms);
    // Waits until the window has the keyboard focus, as it takes it at start-up and gets it back
    // when a dialog closes, with no window manager to hand it over.
    bool WaitForFocus();

    // Waits until the window shows what the check wants; returns the last mismatch, or empty.
    QString WaitForScreen(const std::function<QString(const Sampler&)>& check);
    QString WaitForScreen(const QList<Probe>& probes);
    // The canvas as the screen shows it, in screen pixels.
    QImage CanvasShot() const;

private:
    QPoint ToScreen(QPoint p) const;
    QList<QPoint> ToScreen(const QList<QPoint>& path) const;
    Sampler Grab() const;
    bool Rest();
    // The program's window other than the main one, or 0.
    qulonglong Dialog();
    bool WaitUntil(const std::function<bool()>& done);
    bool Fail(const QString& why);
    bool Did(bool done);

    Options options_;
    QString workDir_;
    QTemporaryDir ownState_;
    QProcess program_;
    Xdo xdo_;
    qulonglong window_ = 0;
    bool held_ = false;
    bool timedOut_ = false;
    QRect frame_;
    QString error_;
};
