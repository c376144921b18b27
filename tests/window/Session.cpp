/*
 * Drives a child process with synthetic X input and judges it by its windows and by grabs of the
 * screen. Start has to succeed first, because it fills in window_ and frame_, which the later
 * clicks, grabs and focus checks rely on. Input goes from logical points through ToScreen to xdo_,
 * and clicks then park the pointer with Rest. Waits that go through WaitUntil share timedOut_, so
 * one that runs out shortens those after it. Steps such as Start and Keys return false on failure
 * and leave the reason in error_.
 */
#include "Session.h"

#include "Child.h"
#include "CloseRequest.h"
#include "WindowMap.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

// Long enough for a loaded two-core machine; a healthy run takes a fraction of it.
constexpr int StepTimeoutMs = 20'000;
// Once a wait has run out, the steps after it are likely broken too and wait only this long.
constexpr int AfterFailureTimeoutMs = 2'000;
// A blank corner of the canvas where the pointer waits between steps.
constexpr QPoint RestingPlace{620, 460};
// Pointer steps while dragging, in screen pixels.
constexpr int DragStep = 8;

} // namespace

// QTemporaryDir fills in the XXXXXX with random characters, so sessions sharing a workDir get
// separate state folders, and removes the folder with the session.
Session::Session(const Options& options, const QString& workDir)
    : options_(options), workDir_(workDir), ownState_(workDir + "/state-XXXXXX"), xdo_(options.display)
{
    // A drawing one run keeps is offered by the next only where a test means it to be.
    if (options_.stateDir.isEmpty())
        options_.stateDir = ownState_.path();
}

// The program is stopped in the body, before the members are destroyed and ownState_ removes the
// folder it may be writing to.
Session::~Session() { Stop(); }

bool Session::WaitUntil(const std::function<bool()>& done)
{
    // The condition is run again and again while events are processed, so it must bear repetition.
    // The first timeout lowers the limit from 20 s to 2 s for the rest of the session.
    if (QTest::qWaitFor(done, timedOut_ ? AfterFailureTimeoutMs : StepTimeoutMs))
        return true;
    timedOut_ = true;
    return false;
}

// Returning false lets a caller record the reason and fail in one expression, as in `done ||
// Fail("...")`.
bool Session::Fail(const QString& why)
{
    error_ = why;
    return false;
}

// The xdo_ call has already run as the argument, so xdo_.error() is about that call. Success
// leaves an older reason in error_, which therefore means something only after a failed step.
bool Session::Did(bool done)
{
    if (!done)
        error_ = xdo_.error();
    return done;
}

bool Session::Start(const QString& picture)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", options_.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // An inherited scale would upset ToScreen and Grab, which count on exactly options_.scale
    // screen pixels for each logical one.
    env.remove("QT_SCREEN_SCALE_FACTORS");
    if (options_.scale == 1)
        env.remove("QT_SCALE_FACTOR");
    else
        env.insert("QT_SCALE_FACTOR", QString::number(options_.scale));
    if (options_.busAddress.isEmpty()) {
        // Unsetting the address is not enough by itself: D-Bus clients can fall back to a socket
        // in XDG_RUNTIME_DIR, which is moved to workDir_ below.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    } else {
        env.insert("DBUS_SESSION_BUS_ADDRESS", options_.busAddress);
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    // Qt's file dialog keeps its history under the home folder: give it a private one.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(name, workDir_);
    env.insert("XDG_STATE_HOME", options_.stateDir);
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(workDir_);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithParent(program_);
    program_.start(options_.program, {picture});
    if (!program_.waitForStarted(StepTimeoutMs))
        return Fail(options_.program + ": " + program_.errorString());

    // The state is checked first because processId() is 0 once the program has ended. A program
    // that ends early still uses up the whole wait.
    const bool shown = WaitUntil([this] {
        return program_.state() == QProcess::Running && !xdo_.Windows(program_.processId()).isEmpty();
    });
    if (!shown)
        return Fail("no window from " + options_.program);
    // The first window found becomes the main one; Dialog() takes any other window of the process
    // for a dialog.
    window_ = xdo_.Windows(program_.processId()).first();
    const auto frame = xdo_.Geometry(window_);
    if (!frame)
        return Did(false);
    // The frame is read once, so clicks and grabs are right as long as the window keeps its place
    // and size.
    frame_ = *frame;
    // In from the corner: a window started where the last one was would find the pointer
    // resting already, and a wait for it to move would never end.
    return Did(xdo_.Move(frame_.topLeft())) && Rest();
}

bool Session::Stop()
{
    if (program_.state() == QProcess::NotRunning)
        return false;
    program_.terminate();
    if (!program_.waitForFinished(5000)) {
        program_.kill();
        program_.waitForFinished(5000);
    }
    return true;
}

bool Session::Kill()
{
    // A program that had already ended must not pass for one that was killed here.
    if (program_.state() == QProcess::NotRunning)
        return Fail("the program had ended before the kill");
    program_.kill();
    return program_.waitForFinished(StepTimeoutMs) || Fail("still running after SIGKILL");
}

bool Session::CutOff()
{
    if (program_.state() == QProcess::NotRunning)
        return Fail("the program had ended before it was cut off");
    QString why;
    // The leading :: picks the free function; without it the name would find this member. The exit
    // status is not checked afterwards, since losing the display need not end in a normal exit.
    if (!::CutOff(options_.display, window_, why))
        return Fail(why);
    return program_.waitForFinished(StepTimeoutMs) || Fail("still running, cut off from the display");
}

bool Session::DestroyWindow(int timeoutMs)
{
    if (program_.state() == QProcess::NotRunning)
        return Fail("the program had ended before its window was destroyed");
    QString why;
    if (!Destroy(options_.display, window_, why))
        return Fail(why);
    if (!program_.waitForFinished(timeoutMs))
        return Fail(QStringLiteral("still running %1 ms after its window was destroyed").arg(timeoutMs));
    // exitCode() is meaningful only after a normal exit, so the status is tested first. A crash
    // fails the step even though the program did end.
    if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
        return Fail(QStringLiteral("ended with status %1 after its window was destroyed").arg(program_.exitCode()));
    return true;
}

bool Session::Terminate(int timeoutMs)
{
    if (program_.state() == QProcess::NotRunning)
        return Fail("the program had ended before SIGTERM");
    program_.terminate();
    // Unlike Stop, this does not go on to SIGKILL: a program that outlasts the wait is left
    // running until Stop or the destructor ends it.
    if (!program_.waitForFinished(timeoutMs))
        return Fail(QStringLiteral("still running %1 ms after SIGTERM").arg(timeoutMs));
    if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
        return Fail(QStringLiteral("ended with status %1 after SIGTERM").arg(program_.exitCode()));
    return true;
}

bool Session::Close(int timeoutMs)
{
    if (program_.state() == QProcess::NotRunning)
        return Fail("the program had ended before the close request");
    QString why;
    if (!RequestClose(options_.display, window_, why))
        return Fail(why);
    // A program that answers the request with a question instead of ending runs into this timeout.
    if (!program_.waitForFinished(timeoutMs))
        return Fail(QStringLiteral("still running %1 ms after the close request").arg(timeoutMs));
    if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
        return Fail(QStringLiteral("ended with status %1 after the close request").arg(program_.exitCode()));
    return true;
}

std::optional<QString> Session::Title()
{
    auto title = xdo_.Title(window_);
    if (!title)
        error_ = xdo_.error();
    return title;
}

bool Session::WaitForTitle(const QString& title)
{
    QString last;
    if (WaitUntil([&] { last = Title().value_or(QString()); return last == title; }))
        return true;
    // Passing both strings to one arg() call keeps a "%2" inside the title itself from being
    // replaced.
    return Fail(QStringLiteral("the title is \"%1\", expected \"%2\"").arg(last, title));
}

// Gives the middle of the scaled pixel, clear of its edges. At scale 2 with the frame at (100,
// 50), point (10, 20) becomes (100 + 20 + 1, 50 + 40 + 1) = (121, 91); at scale 1 the half is 0.
QPoint Session::ToScreen(QPoint p) const
{
    const int s = options_.scale;
    return frame_.topLeft() + p * s + QPoint(s / 2, s / 2);
}

QList<QPoint> Session::ToScreen(const QList<QPoint>& path) const
{
    QList<QPoint> screen;
    for (const QPoint p : path)
        screen.append(ToScreen(p));
    return screen;
}

Sampler Session::Grab() const
{
    // Window 0 means the whole screen, so the grab shows whatever covers the window too, such as a
    // dialog.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, frame_.x(), frame_.y(), frame_.width(), frame_.height());
    return Sampler(shot.toImage(), options_.scale);
}

bool Session::Rest() { return Did(xdo_.Move(ToScreen(RestingPlace))); }

// Returns once the click is sent; WaitForPressed is what waits for the button to show it.
bool Session::Choose(int button)
{
    return Did(xdo_.Click(ToScreen(WindowMap::ButtonCentre(button)))) && Rest();
}

bool Session::WaitForPressed(int button)
{
    QString last;
    // The background comes from the same grab as the buttons, so no fixed colour is needed. With 4
    // and 6 both pressed, last is "4, 6", which differs from "4", and the wait goes on.
    const auto pressedOnly = [&] {
        const Sampler strip = Grab();
        const qint64 background = strip.At(WindowMap::StripBackground);
        QStringList pressed;
        for (const int tool : WindowMap::ToolButtons)
            if (strip.At(WindowMap::ButtonFace(tool)) != background)
                pressed << QString::number(tool);
        last = pressed.join(", ");
        return last == QString::number(button);
    };
    if (WaitUntil(pressedOnly))
        return true;
    return Fail(QStringLiteral("buttons shown pressed: [%1], expected only %2").arg(last).arg(button));
}

// Cell 14 is in the left column, row 7, so the click goes to logical point (655, 292).
bool Session::PickColour(int cell)
{
    return Did(xdo_.Click(ToScreen(WindowMap::PaletteCell(cell)))) && Rest();
}

bool Session::Activate()
{
    return Did(xdo_.Click(ToScreen(WindowMap::StripBackground))) && Rest();
}

bool Session::ClickCanvas(QPoint p) { return Did(xdo_.Click(ToScreen(p))) && Rest(); }

bool Session::Hover(QPoint p) { return Did(xdo_.Move(ToScreen(p))); }

bool Session::Stroke(const QList<QPoint>& path, QRgb colour)
{
    if (path.isEmpty() || !Press({path.first()}))
        return false;
    for (qsizetype i = 1; i < path.size(); ++i) {
        // A failure here or at the corner check returns with the button still down; LetGo releases
        // it.
        if (!MoveHeld(path[i - 1], path[i]))
            return false;
        const QString m = WaitForScreen({{path[i], colour}});
        if (!m.isEmpty())
            return Fail("stroke corner not drawn: " + m);
    }
    return Release();
}

bool Session::Press(const QList<QPoint>& path)
{
    if (path.isEmpty())
        return Fail("nowhere to press");
    // Set before the press is tried, so that LetGo also releases when the press worked but the
    // trace after it failed.
    held_ = true;
    return Did(xdo_.Press(ToScreen(path.first())) && xdo_.Trace(ToScreen(path), DragStep));
}

bool Session::MoveHeld(QPoint from, QPoint to)
{
    return Did(xdo_.Trace(ToScreen(QList<QPoint>{from, to}), DragStep));
}

bool Session::Release()
{
    // Cleared first, so LetGo does not try a second release if this one fails.
    held_ = false;
    return Did(xdo_.Release()) && Rest();
}

bool Session::Release(const QString& modifier)
{
    held_ = false;
    return Did(xdo_.Release(modifier)) && Rest();
}

// A release that fails writes error_ anew, so the reason of the earlier step has to be read before
// this call.
void Session::LetGo()
{
    if (held_)
        Release();
}

// Returns when the keys are sent, not when the dialog has gone; WaitForDialogToClose waits for
// that.
bool Session::SaveAs(const QString& path)
{
    return Choose(WindowMap::Save) && AnswerFileDialog(path);
}

bool Session::OpenWithKeys(const QString& keys, const QString& path)
{
    return Keys(keys) && AnswerFileDialog(path);
}

bool Session::Keys(const QString& keys)
{
    // There is no window manager to hand the focus back when a dialog closes.
    if (xdo_.Focus() != window_ && !xdo_.Focus(window_))
        return Did(false);
    // A focus change takes effect some time after it is asked for, and keys sent too early would
    // go to another window.
    if (!WaitUntil([this] { return xdo_.Focus() == window_; }))
        return Fail("the window does not have the keyboard focus");
    return Did(xdo_.Key(keys));
}

qulonglong Session::Dialog()
{
    qulonglong dialog = 0;
    // With several other windows the last one listed wins.
    for (const qulonglong w : xdo_.Windows(program_.processId()))
        if (w != window_)
            dialog = w;
    return dialog;
}

bool Session::WaitForDialog()
{
    qulonglong dialog = 0;
    if (!WaitUntil([&] { return (dialog = Dialog()) != 0; }))
        return Fail("no dialog opened");
    // The focus must reach the very window found above, so the two waits together can take twice
    // the limit.
    if (!WaitUntil([&] { return xdo_.Focus() == dialog; }))
        return Fail("the dialog did not take the keyboard focus");
    return true;
}

std::optional<QString> Session::DialogTitle()
{
    const qulonglong dialog = Dialog();
    if (!dialog) {
        // Called for the reason it records; its false has no place in an optional.
        Fail("no dialog is up");
        return std::nullopt;
    }
    auto title = xdo_.Title(dialog);
    if (!title)
        error_ = xdo_.error();
    return title;
}

bool Session::CancelDialog() { return WaitForDialog() && Did(xdo_.Key("Escape")); }

bool Session::AnswerFileDialog(const QString& path)
{
    if (!WaitForDialog())
        return false;
    // Whatever the name field holds is replaced by the typed path.
    return Did(xdo_.Key("ctrl+a") && xdo_.Type(path) && xdo_.Key("Return"));
}

bool Session::AnswerDialog(const QString& keys) { return WaitForDialog() && Did(xdo_.Key(keys)); }

bool Session::NoDialogFor(int ms)
{
    // Calls qWaitFor directly, because running out of time is the success here and must not set
    // timedOut_. Success takes the full time.
    if (QTest::qWaitFor([this] { return Dialog() != 0; }, ms))
        return Fail("a dialog opened");
    return true;
}

bool Session::WaitForFocus()
{
    return WaitUntil([this] { return xdo_.Focus() == window_; })
           || Fail("the window does not have the keyboard focus");
}

bool Session::WaitForDialogToClose()
{
    // An empty list, as when the program has ended, does not count as closed: the main window must
    // be there alone.
    const auto closed = [this] {
        const auto windows = xdo_.Windows(program_.processId());
        return windows.size() == 1 && windows.first() == window_;
    };
    return WaitUntil(closed) || Fail("the dialog is still open");
}

QString Session::WaitForScreen(const std::function<QString(const Sampler&)>& check)
{
    QString last;
    // Each round checks a fresh grab. The last mismatch is returned rather than put in error_, so
    // a caller passes it to Fail, as Stroke does.
    if (WaitUntil([&] { last = check(Grab()); return last.isEmpty(); }))
        return {};
    return last;
}

QString Session::WaitForScreen(const QList<Probe>& probes)
{
    return WaitForScreen([&probes](const Sampler& s) { return Mismatch(s, probes); });
}

// At scale 2 this takes 1280 x 960 pixels from the frame's top-left. The fixed format without
// alpha lets shots be compared pixel by pixel.
QImage Session::CanvasShot() const
{
    const QSize canvas = WindowMap::Canvas * options_.scale;
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame_.x(), frame_.y(), canvas.width(), canvas.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
