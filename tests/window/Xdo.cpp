/*
 * Turns each input action or window query into one xdotool process on the display given to the
 * constructor. The methods build an argument list and pass it to Run(), which blocks until xdotool
 * ends or its time is up and leaves the reason for a failure in error_. Success does not clear
 * error_, so it means something only after a failed call.
 */
#include "Xdo.h"

#include "Child.h"

#include <QProcess>

#include <algorithm>
#include <cmath>

namespace {

QStringList At(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }

} // namespace

Xdo::Xdo(const QString& display) : environment_(QProcessEnvironment::systemEnvironment())
{
    environment_.insert(QStringLiteral("DISPLAY"), display);
}

std::optional<QString> Xdo::Run(const QStringList& args, int timeoutMs)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment_);
    EndWithParent(xdotool);
    xdotool.start(QStringLiteral("xdotool"), args);
    const bool finished = xdotool.waitForFinished(timeoutMs);
    // False for a program that never started as well as for one still running at the deadline;
    // error() tells the two apart below.
    if (!finished) {
        xdotool.kill();
        xdotool.waitForFinished(1000);
        error_ = QStringLiteral("xdotool %1: %2").arg(args.join(' '),
                                                      xdotool.error() == QProcess::FailedToStart
                                                          ? xdotool.errorString()
                                                          : QStringLiteral("timed out"));
        return std::nullopt;
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) {
        error_ = QStringLiteral("xdotool %1 failed: %2")
                     .arg(args.join(' '), QString::fromLocal8Bit(xdotool.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput());
}

bool Xdo::Move(QPoint p)
{
    return Run(QStringList{"mousemove", "--sync"} + At(p)).has_value();
}

bool Xdo::Click(QPoint p)
{
    // Both commands go to one xdotool, which runs them in order, so the click comes after the
    // synced move.
    return Run(QStringList{"mousemove", "--sync"} + At(p) + QStringList{"click", "1"}).has_value();
}

bool Xdo::Trace(const QList<QPoint>& path, int step)
{
    QStringList args;
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPoint from = path[i - 1], to = path[i];
        // From (0, 0) to (30, 40) the Manhattan length is 70; with a step of 20 that makes 4
        // moves, the first to (8, 10). Multiplying by k before dividing keeps rounding from adding
        // up, and the last move lands on `to` exactly. Equal points still give one move. The step
        // must be above zero.
        const int steps = std::max(1, int(std::ceil(double((to - from).manhattanLength()) / step)));
        for (int k = 1; k <= steps; ++k)
            args += QStringList{"mousemove", "--sync"} + At(from + (to - from) * k / steps);
    }
    // Fewer than two points leave nothing to run, which counts as success. The first point itself
    // is not moved to.
    return args.isEmpty() || Run(args).has_value();
}

bool Xdo::Press(QPoint p)
{
    return Run(QStringList{"mousemove", "--sync"} + At(p) + QStringList{"mousedown", "1"}).has_value();
}

bool Xdo::Release() { return Run({"mouseup", "1"}).has_value(); }

bool Xdo::Key(const QString& keys)
{
    // "shift+Right space" becomes two arguments, pressed in that order.
    return Run(QStringList{"key", "--clearmodifiers"} + keys.split(' ', Qt::SkipEmptyParts)).has_value();
}

bool Xdo::Release(const QString& modifier)
{
    // One run keeps the order: the modifier is down before the button comes up, and is let go
    // after it.
    return Run({"keydown", modifier, "mouseup", "1", "keyup", modifier}).has_value();
}

bool Xdo::Type(const QString& text) { return Run({"type", "--delay", "20", text}).has_value(); }

QList<qulonglong> Xdo::Windows(qint64 pid)
{
    QList<qulonglong> windows;
    // xdotool's search fails when nothing matches; that is an empty list here.
    const auto found = Run({"search", "--onlyvisible", "--pid", QString::number(pid)});
    // A timeout ends here too, so an empty list alone does not prove that there is no window.
    if (!found)
        return windows;
    for (const QString& line : found->split('\n', Qt::SkipEmptyParts))
        windows.append(line.trimmed().toULongLong());
    return windows;
}

std::optional<QString> Xdo::Title(qulonglong window)
{
    auto name = Run({"getwindowname", QString::number(window)});
    // Only the newline xdotool adds is cut; spaces that belong to the title stay.
    if (name && name->endsWith('\n'))
        name->chop(1);
    return name;
}

std::optional<QRect> Xdo::Geometry(qulonglong window)
{
    const auto shell = Run({"getwindowgeometry", "--shell", QString::number(window)});
    if (!shell)
        return std::nullopt;
    QRect r;
    for (const QString& line : shell->split('\n', Qt::SkipEmptyParts)) {
        // Lines are KEY=value, and keys not named below are skipped. Moving an edge keeps the size
        // and setting a size keeps the top-left, so the lines may come in any order.
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "X")
            r.moveLeft(value.toInt());
        else if (key == "Y")
            r.moveTop(value.toInt());
        else if (key == "WIDTH")
            r.setWidth(value.toInt());
        else if (key == "HEIGHT")
            r.setHeight(value.toInt());
    }
    return r;
}

std::optional<qulonglong> Xdo::Focus()
{
    const auto focus = Run({"getwindowfocus"});
    if (!focus)
        return std::nullopt;
    // Output that is not a number gives 0 rather than nothing.
    return focus->trimmed().toULongLong();
}

bool Xdo::Focus(qulonglong window)
{
    return Run({"windowfocus", "--sync", QString::number(window)}).has_value();
}
