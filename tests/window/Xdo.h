#pragma once

#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Real X input and window queries through xdotool, on one display. Every call has a deadline,
// after which its xdotool is killed and the call fails with the reason in error().
class Xdo {
public:
    explicit Xdo(const QString& display);

    // Runs xdotool with the arguments and returns its standard output, or nothing on failure.
    std::optional<QString> Run(const QStringList& args, int timeoutMs = 10'000);
    const QString& error() const { return error_; }

    bool Move(QPoint p);
    bool Click(QPoint p);
    // Moves from the first point through the others, in steps of at most `step` pixels as a
    // hand would.
    bool Trace(const QList<QPoint>& path, int step);
    bool Press(QPoint p);
    bool Release();
    // Lets go of the button with a modifier key held, in xdotool's name ("shift").
    bool Release(const QString& modifier);
    // Keys pressed one after another, in xdotool's names separated by spaces.
    bool Key(const QString& keys);
    bool Type(const QString& text);

    // Visible top-level windows of a process, in the server's stacking order.
    QList<qulonglong> Windows(qint64 pid);
    std::optional<QString> Title(qulonglong window);
    std::optional<QRect> Geometry(qulonglong window);
    std::optional<qulonglong> Focus();
    // Gives a window the keyboard focus, as a window manager would on a click.
    bool Focus(qulonglong window);

private:
    QProcessEnvironment environment_;
    QString error_;
};
