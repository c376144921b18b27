#include "SaveHelper.h"

#include <QStandardPaths>

#include <cerrno>
#include <cstring>

using namespace savehelper;

class TestSaveFaults : public QObject {
    Q_OBJECT

    Workshop w; // the picture already at the path is w.old, which a failed save must leave alone
    int faults = 0;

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
    void initTestCase() { QVERIFY(w.ready); }

    void failedSaveLosesNothing_data()
    {
        QTest::addColumn<QString>("target"); // relative to the row's folder
        QTest::addColumn<int>("reason");     // the system's error, which the message gives
        QTest::addRow("missing folder") << "no such folder/picture.bmp" << ENOENT;
        QTest::addRow("under a regular file") << "picture.bmp/picture.bmp" << ENOTDIR;
        QTest::addRow("full disk") << "picture.bmp" << ENOSPC;
        QTest::addRow("file size limit") << "picture.bmp" << EFBIG;
        // Saved as nobody in a folder nobody cannot write: the old contents are put back.
        QTest::addRow("file size limit, written through") << "picture.bmp" << EFBIG;
    }
    void failedSaveLosesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, reason);
        const QString fault = QTest::currentDataTag();
        const QString folder = w.dir.filePath(fault);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + '/' + target;
        const QString& helper = Workshop::Helper;

        QByteArray out;
        if (fault == "full disk") {
            // The folder is a 64 KiB tmpfs that only the helper's mount namespace sees.
            if (!CanMountTmpfs(folder))
                QSKIP("this machine does not allow mounting a tmpfs in a user namespace");
            const QString script = "mount -t tmpfs -o size=64k daub \"$0\""
                                   " && cp \"$1\" \"$0/picture.bmp\" && exec \"$2\" \"$3\"";
            out = w.Run("unshare", {"-rm", "sh", "-c", script, folder, w.dir.filePath("old.bmp"),
                                  helper, path});
        } else {
            const bool through = fault == "file size limit, written through";
            if (through && !Workshop::AsNobodyRefusal().isEmpty())
                QSKIP(qPrintable(Workshop::AsNobodyRefusal()));
            QVERIFY(!w.Folder(fault, through ? 0555 : 0755).isEmpty());
            QStringList args{path};
            if (fault.startsWith("file size limit")) // well below the 900 KiB of a 640 x 480 bitmap
                args = QStringList{"--file-size-limit", "65536"} + args;
            if (through)
                args.prepend("--as-nobody");
            out = w.Run(helper, args);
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
        const QList<std::pair<QString, QString>> expected{{"picture.bmp", w.old.toHex()}};
        QCOMPARE(report.entries, expected);
        if (fault != "full disk") {
            QCOMPARE(Entries(folder), QStringList{"picture.bmp"});
            QCOMPARE(Bytes(folder + "/picture.bmp"), w.old);
        }
        QCOMPARE(Entries(w.state + "/daub"), QStringList());
    }

    void cleanupTestCase() { qInfo("%d save faults injected", faults); }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
