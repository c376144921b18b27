#pragma once

#include "Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Running save_helper (save_helper.cpp) in folders made for it, and reading what it saw.
namespace savehelper {

// What save_helper printed, line by line, split at its first tab.
struct Report {
    QString titleBefore, titleAfter, canvas;
    QStringList messages;
    QList<std::pair<QString, QString>> entries; // name, bytes in hex ("-" for no file)

    static Report Parse(const QByteArray& out)
    {
        Report r;
        for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
            const QString key = line.section('\t', 0, 0), value = line.section('\t', 1);
            if (key == "title before")
                r.titleBefore = value;
            else if (key == "title after")
                r.titleAfter = value;
            else if (key == "message")
                r.messages << value;
            else if (key == "canvas")
                r.canvas = value;
            else if (key == "entry")
                r.entries.push_back({value.section('\t', 0, 0), value.section('\t', 1)});
        }
        return r;
    }
};

inline QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// The entries, a save's own named file shown as ".daub-*".
inline QStringList Names(const QString& folder)
{
    return Entries(folder).replaceInStrings(QRegularExpression("^\\.daub-[a-z0-9]{10}$"), ".daub-*");
}

inline struct stat StatusOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

inline bool Chmod(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A temporary folder open to the user nobody, with a state folder for the helper, where the
// backups of a save that writes through a file go when its own folder takes no new file.
class Workshop {
public:
    static inline const QString Helper = QStringLiteral(SAVE_HELPER);

    Workshop()
    {
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(qRgb(10, 200, 30));
        old = fixtures::Encoded(small, "BMP");
        ready = dir.isValid() && Chmod(dir.path(), 0755) && QDir().mkpath(state) && Chmod(state, 0777)
                && fixtures::Write(dir.filePath("old.bmp"), old);
    }

    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    QByteArray old; // the picture already there
    bool ready = false;

    // A folder holding the old picture, open to all, with the folder's mode as asked.
    QString Folder(const QString& name, mode_t mode) const
    {
        const QString folder = dir.filePath(name);
        if (!QDir().mkpath(folder) || !fixtures::Write(folder + "/picture.bmp", old)
            || !Chmod(folder + "/picture.bmp", 0666) || !Chmod(folder, mode))
            return {};
        return folder;
    }

    // Runs a program, expecting it to end normally; its output, or empty after a failure.
    QByteArray Run(const QString& program, const QStringList& args) const
    {
        QProcess process;
        Prepare(process);
        process.start(program, args);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning("%s failed (%d): %s", qPrintable(program), process.exitCode(),
                     process.readAllStandardError().constData());
            return {};
        }
        return process.readAllStandardOutput();
    }
    Report Save(const QStringList& args) const { return Report::Parse(Run(Helper, args)); }

    // Starts the helper, which stops in the middle of its save, and kills it there; the names
    // in the folder meanwhile, or none if it never stopped.
    std::optional<QStringList> KilledMidSave(const QStringList& args, const QString& folder) const
    {
        QProcess process;
        Prepare(process);
        process.start(Helper, args);
        QByteArray out;
        while (!out.contains("stopped\n") && process.waitForReadyRead(60000))
            out += process.readAllStandardOutput();
        if (!out.contains("stopped\n")) {
            qWarning("save_helper never stopped: %s", process.readAllStandardError().constData());
            return std::nullopt;
        }
        const QStringList during = Names(folder);
        process.kill();
        process.waitForFinished(60000);
        return during;
    }

    // Why the helper cannot save as the user nobody here; empty when it can.
    static QString AsNobodyRefusal()
    {
        if (::geteuid() != 0)
            return QStringLiteral("only root can make another's files and become nobody");
        for (QString path = Helper; path != "/"; path = QFileInfo(path).path())
            if (!(StatusOf(path).st_mode & S_IXOTH))
                return QStringLiteral("the user nobody cannot reach save_helper in this build folder");
        return {};
    }

private:
    void Prepare(QProcess& process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_STATE_HOME", state);
        process.setProcessEnvironment(environment);
    }
};

} // namespace savehelper
