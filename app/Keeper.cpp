#include "app/Keeper.h"

#include "core/DialogHost.h"
#include "core/Document.h"
#include "core/NativePath.h"
#include "files/Descriptor.h"
#include "files/StateFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include <cerrno>
#include <cstdio>

bool Keeper::Enabled()
{
    const QByteArray value = qgetenv("DAUB_KEEP").trimmed().toLower();
    return value != "off" && value != "0" && value != "no" && value != "false";
}

Keeper::Keeper(Document& document, QWidget& window, DialogHost& dialogs, std::function<bool()> buttonHeld)
    : document_(document), window_(window), dialogs_(dialogs), buttonHeld_(std::move(buttonHeld)),
      on_(Enabled())
{
    timer_.setSingleShot(true);
    timer_.setInterval(Delay);
    connect(&timer_, &QTimer::timeout, this, &Keeper::TakeCopy);
    connect(&writer_, &KeepWriter::Done, this, &Keeper::WriterDone, Qt::QueuedConnection);
}

Keeper::~Keeper() = default;

void Keeper::Changed()
{
    if (!on_ || closed_)
        return;
    if (untold_ && !buttonHeld_())
        Tell(std::exchange(untold_, 0));
    const std::uint64_t revision = document_.Revision();
    if (document_.IsClean()) {
        // What a file holds needs no copy; nor does a drawing brought back and since saved.
        timer_.stop();
        due_ = false;
        taken_ = revision;
        if (std::exchange(haveCopy_, false))
            writer_.Remove();
        return;
    }
    if (taken_ == revision)
        return;
    // The copy fell due while the button was held: this is the step's end it waited for.
    if (due_)
        return TakeCopy();
    if (!timer_.isActive())
        timer_.start();
    Prepare();
}

// The writer makes room for the copy while the timer runs, so that the window's copy later
// finds memory that is mapped already.
void Keeper::Prepare()
{
    const QSize size = document_.surface().Size();
    if (writer_.Idle() && !writer_.Copy().HasRoomFor(size))
        writer_.Reserve(size);
}

KeptInfo Keeper::Info() const
{
    return {NativePath(document_.docName()), document_.surface().Size(),
            QDateTime::currentMSecsSinceEpoch()};
}

void Keeper::TakeCopy()
{
    timer_.stop();
    const std::uint64_t revision = document_.Revision();
    if (!on_ || closed_ || document_.IsClean() || taken_ == revision) {
        due_ = false;
        return;
    }
    // Never in the middle of a stroke, and never while the writer reads the copy.
    due_ = buttonHeld_() || !writer_.Idle();
    if (due_)
        return;
    taken_ = revision;
    if (!writer_.Copy().Update(document_.surface()))
        return Tell(ENOMEM);
    haveCopy_ = true;
    writer_.Write(Info(), revision);
}

void Keeper::WriterDone(int error)
{
    if (error && error != ECANCELED) {
        if (buttonHeld_())
            untold_ = error;
        else
            Tell(error);
    }
    if (due_)
        TakeCopy();
}

void Keeper::Tell(int error)
{
    // Once a run: drawing goes on, and a folder that cannot be written will not mend itself.
    if (std::exchange(told_, true))
        return;
    const QString folder = DisplayPath(PathFromNative(StateFolder()));
    const QString reason = error == ENOMEM ? QStringLiteral("there is not enough memory") : Reason(error);
    dialogs_.Message(&window_, QStringLiteral("Could not keep a copy of the drawing in %1: %2. "
                                              "Until it is saved, it will not come back after a crash.")
                                   .arg(folder, reason));
}

void Keeper::Close()
{
    if (!on_ || std::exchange(closed_, true))
        return;
    timer_.stop();
    const std::uint64_t revision = document_.Revision();
    if (document_.IsClean()) {
        writer_.Wait(true);
        writer_.RemoveAll();
        return;
    }
    // A copy of this very canvas being written is waited for; an older one is given up.
    writer_.Wait(taken_ != revision);
    if (writer_.Written() == revision)
        return;
    // From the window's copy, brought up to date with what changed since: its rows go to the
    // disk without a copy in the system's cache, which a write from the canvas itself cannot.
    const bool mirrored = writer_.Copy().Update(document_.surface());
    const QImage pixels = mirrored ? writer_.Copy().Image() : document_.surface().Buffer();
    if (const int error = writer_.WriteNow(pixels, Info(), revision))
        std::fprintf(stderr, "daub: could not keep a copy of the drawing in %s: %s\n",
                     StateFolder().constData(), qPrintable(Reason(error)));
}

void Keeper::Adopt(Slot slot)
{
    writer_.Wait();
    writer_.Adopt(std::move(slot));
    haveCopy_ = true;
    Changed();
    TakeCopy();
}

void Keeper::Settle()
{
    do {
        writer_.Wait();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    } while (!writer_.Idle());
}
