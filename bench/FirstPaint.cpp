// Preloaded into a program under measurement: once the first paint of its window has reached
// the window system, it prints "first-paint <steady clock ns> <resident bytes>" and quits.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kib = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> kib)
            return kib * 1024;
    return 0;
}

void Report()
{
    QGuiApplication::sync();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-paint %lld %lld\n",
                static_cast<long long>(std::chrono::nanoseconds(now).count()), ResidentBytes());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

class FirstPaintWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType()) {
            seen_ = true;
            // Runs once the paint pass that began here has painted every widget and flushed.
            QTimer::singleShot(0, qApp, Report);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void Watch()
{
    qApp->installEventFilter(new FirstPaintWatch(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Watch)
