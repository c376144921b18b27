#include "app/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// A window that starts hidden from view (minimised, on another desktop) gets the work anyway.
constexpr int UnexposedMs = 1000;

// Waits for the window's first expose, which paints the frame and sends it, then posts the
// work at low priority so that it comes after whatever that frame posted.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWindow& window, std::function<void()> work) : QObject(&window), work_(std::move(work))
    {
        if (window.isExposed()) {
            Post();
            return;
        }
        window.installEventFilter(this);
        QTimer::singleShot(UnexposedMs, this, [this] {
            parent()->removeEventFilter(this);
            Post();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            Post();
        }
        return false;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != Run)
            return QObject::event(event);
        const std::function<void()> work = std::move(work_);
        deleteLater();
        work();
        return true;
    }

private:
    static constexpr QEvent::Type Run = QEvent::User;

    void Post()
    {
        if (!std::exchange(posted_, true))
            QCoreApplication::postEvent(this, new QEvent(Run), Qt::LowEventPriority);
    }

    std::function<void()> work_;
    bool posted_ = false;
};

} // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> work)
{
    QWidget& top = *window.window();
    if (!top.windowHandle())
        top.winId();
    new FirstFrameWatch(*top.windowHandle(), std::move(work));
}
