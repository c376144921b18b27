#include "Fixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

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

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                      | QDir::System,
                                  QDir::Name);
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray old; // the picture already at the path, which a failed save must leave alone
    int faults = 0;

    // Runs a program, expecting it to end normally; its output, or empty after a failure.
    static QByteArray Run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning("%s failed (%d): %s", qPrintable(program), process.exitCode(),
                     process.readAllStandardError().constData());
            return {};
        }
        return process.readAllStandardOutput();
    }

    // Whether this machine lets an unprivileged user namespace mount a tmpfs.
    static bool CanMountTmpfs(const QString& where)
    {
        if (QStandardPaths::findExecutable("unshare").isEmpty())
            return false;
        return QProcess::execute("unshare", {"-rm", "sh", "-c",
                                             "mount -t tmpfs -o size=64k daub \"$0\"", where})
               == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(qRgb(10, 200, 30));
        old = fixtures::Encoded(small, "BMP");
        QVERIFY(fixtures::Write(dir.filePath("old.bmp"), old));
    }

    void failedSaveLosesNothing_data()
    {
        QTest::addColumn<QString>("target"); // relative to the row's folder
        QTest::addColumn<int>("reason");     // the system's error, which the message gives
        QTest::addRow("missing folder") << "no such folder/picture.bmp" << ENOENT;
        QTest::addRow("under a regular file") << "picture.bmp/picture.bmp" << ENOTDIR;
        QTest::addRow("full disk") << "picture.bmp" << ENOSPC;
        QTest::addRow("file size limit") << "picture.bmp" << EFBIG;
    }
    void failedSaveLosesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, reason);
        const QString fault = QTest::currentDataTag();
        const QString folder = dir.filePath(fault);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + '/' + target;
        const QString helper = QStringLiteral(SAVE_HELPER);

        QByteArray out;
        if (fault == "full disk") {
            // The folder is a 64 KiB tmpfs that only the helper's mount namespace sees.
            if (!CanMountTmpfs(folder))
                QSKIP("this machine does not allow mounting a tmpfs in a user namespace");
            const QString script = "mount -t tmpfs -o size=64k daub \"$0\""
                                   " && cp \"$1\" \"$0/picture.bmp\" && exec \"$2\" \"$3\"";
            out = Run("unshare", {"-rm", "sh", "-c", script, folder, dir.filePath("old.bmp"),
                                  helper, path});
        } else {
            QVERIFY(fixtures::Write(folder + "/picture.bmp", old));
            QStringList args{path};
            if (fault == "file size limit") // well below the 900 KiB of a 640 x 480 bitmap
                args = QStringList{"--file-size-limit", "65536"} + args;
            out = Run(helper, args);
        }
        QVERIFY(!out.isEmpty());
        ++faults;

        const Report report = Report::Parse(out);
        QCOMPARE(report.messages.size(), 1);
        QCOMPARE(report.messages[0],
                 "Could not save " + path + ": " + QString::fromLocal8Bit(std::strerror(reason)));
        QCOMPARE(report.titleBefore, QStringLiteral("Untitled 1 - 640x480"));
        QCOMPARE(report.titleAfter, report.titleBefore);
        QCOMPARE(report.canvas, QStringLiteral("kept"));
        // The picture already there keeps its bytes, and no temporary file is left beside it.
        const QList<std::pair<QString, QString>> expected{{"picture.bmp", old.toHex()}};
        QCOMPARE(report.entries, expected);
        if (fault != "full disk") {
            QCOMPARE(Entries(folder), QStringList{"picture.bmp"});
            QCOMPARE(Bytes(folder + "/picture.bmp"), old);
        }
    }

    void cleanupTestCase() { qInfo("%d save faults injected", faults); }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
