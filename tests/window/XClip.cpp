/*
 * Reads and takes over a display's clipboard by running xclip. A read is a short process of its
 * own, started by Run; an offer is a long-lived one in offering_, because X has the clipboard's
 * owner hand out the data on request. Offer confirms itself by reading the types back through
 * Targets.
 */
#include "XClip.h"

#include "Child.h"

#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int TimeoutMs = 20'000;

} // namespace

XClip::XClip(const QString& display) : environment_(QProcessEnvironment::systemEnvironment())
{
    environment_.insert(QStringLiteral("DISPLAY"), display);
}

QString XClip::Missing()
{
    return QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()
               ? QStringLiteral("xclip is not installed (the Debian package xclip)")
               : QString();
}

std::optional<QByteArray> XClip::Run(const QStringList& args)
{
    QProcess xclip;
    xclip.setProcessEnvironment(environment_);
    EndWithParent(xclip);
    xclip.start(QStringLiteral("xclip"), QStringList{"-selection", "clipboard"} + args);
    if (!xclip.waitForFinished(TimeoutMs)) {
        xclip.kill();
        xclip.waitForFinished(1000);
        // A failed start lands here too. After the kill the error may be Crashed, so whatever is
        // not FailedToStart is told as a timeout.
        error_ = QStringLiteral("xclip %1: %2").arg(args.join(' '), xclip.error() == QProcess::FailedToStart
                                                                         ? xclip.errorString()
                                                                         : QStringLiteral("timed out"));
        return std::nullopt;
    }
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) {
        error_ = QStringLiteral("xclip %1 failed: %2")
                     .arg(args.join(' '), QString::fromLocal8Bit(xclip.readAllStandardError()));
        return std::nullopt;
    }
    // An empty array is a successful read of nothing; failure is nullopt.
    return xclip.readAllStandardOutput();
}

std::optional<QStringList> XClip::Targets()
{
    const auto out = Run({"-target", "TARGETS", "-out"});
    if (!out)
        return std::nullopt;
    return QString::fromLatin1(*out).split('\n', Qt::SkipEmptyParts);
}

std::optional<QByteArray> XClip::Read(const QString& type) { return Run({"-target", type, "-out"}); }

bool XClip::Offer(const QString& type, const QByteArray& bytes)
{
    // A QProcess cannot be started again while it runs, so an earlier offer ends first.
    Stop();
    offering_.setProcessEnvironment(environment_);
    EndWithParent(offering_);
    // In the foreground, so that it can be stopped; it serves every request until then.
    offering_.start(QStringLiteral("xclip"),
                    {"-quiet", "-selection", "clipboard", "-target", type, "-in"});
    if (!offering_.waitForStarted(TimeoutMs)) {
        error_ = "xclip: " + offering_.errorString();
        return false;
    }
    offering_.write(bytes);
    // xclip reads its input to the end before it offers anything, so the channel has to be closed.
    offering_.closeWriteChannel();
    // What xclip offers, and nothing of the clipboard's owner before it.
    const QStringList own{QStringLiteral("TARGETS"), type};
    // The list must match in order as well: for text/plain, TARGETS and then text/plain. Until
    // xclip has taken over, the read fails or shows another owner's types, and is tried again.
    const bool offered = QTest::qWaitFor([&] { return Targets() == own; }, TimeoutMs);
    if (!offered)
        error_ = QStringLiteral("xclip does not offer %1: %2").arg(type, error_);
    return offered;
}

void XClip::Stop()
{
    if (offering_.state() == QProcess::NotRunning)
        return;
    offering_.terminate();
    if (!offering_.waitForFinished(5000)) {
        offering_.kill();
        offering_.waitForFinished(5000);
    }
}
