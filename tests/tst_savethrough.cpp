#include "SaveHelper.h"

using namespace savehelper;

// A save that cannot put a new file in the old one's place, or is killed on the way.
class TestSaveThrough : public QObject {
    Q_OBJECT

    Workshop w;

private slots:
    void initTestCase() { QVERIFY(w.ready); }

    // A save killed part-way leaves the old picture, and the next save leaves nothing else
    // beside it. Written through the old file, it leaves the old contents in a backup.
    void killedSaveLeavesNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QStringList>("during"); // the names beside it while it writes
        QTest::addColumn<QStringList>("afterNextSave");
        const QStringList alone{"picture.bmp"};
        QTest::addRow("unnamed new file") << QStringList() << 0755 << alone << alone;
        QTest::addRow("named new file, where there are no unnamed files")
            << QStringList{"--no-unnamed-files"} << 0755 << QStringList{".daub-*", "picture.bmp"} << alone;
        QTest::addRow("written through, by nobody, who cannot give a new file its owner")
            << QStringList{"--as-nobody"} << 0777 << QStringList{"picture.bmp", "picture.bmp~"}
            << QStringList{"picture.bmp", "picture.bmp~"};
    }
    void killedSaveLeavesNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(int, folderMode);
        QFETCH(QStringList, during);
        QFETCH(QStringList, afterNextSave);
        const bool through = options.contains("--as-nobody");
        if (through && !Workshop::AsNobodyRefusal().isEmpty())
            QSKIP(qPrintable(Workshop::AsNobodyRefusal()));
        const QString folder = w.Folder(QTest::currentDataTag(), mode_t(folderMode));
        QVERIFY(!folder.isEmpty());
        const QString path = folder + "/picture.bmp";
        // Part-way through the rows, whose 900 KiB come after a header of 54 bytes.
        const std::optional<QStringList> seen = w.KilledMidSave(options + QStringList{"--stop-past", "65536", path}, folder);
        QVERIFY(seen);
        QCOMPARE(*seen, during);
        QCOMPARE(Names(folder), during);
        // Written through, the file is part new; its old contents wait in the backup.
        QCOMPARE(Bytes(through ? path + '~' : path), w.old);

        const Report next = w.Save(options + QStringList{path});
        QCOMPARE(next.messages, QStringList());
        QCOMPARE(next.titleAfter, path + " - 640x480");
        QCOMPARE(Names(folder), afterNextSave);
        QCOMPARE(StatusOf(path).st_size, 921654);
    }

    // Where a new file cannot take the old one's place with all the old one has, the picture
    // is written through the old file, which keeps its inode, owner and permissions.
    void writtenThroughWhereANewFileCannotReplaceIt_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addRow("folder nobody cannot write") << 0555;
        QTest::addRow("sticky folder, the file root's") << 01777;
        QTest::addRow("owner nobody cannot give a new file") << 0777;
    }
    void writtenThroughWhereANewFileCannotReplaceIt()
    {
        QFETCH(int, folderMode);
        if (!Workshop::AsNobodyRefusal().isEmpty())
            QSKIP(qPrintable(Workshop::AsNobodyRefusal()));
        const QString folder = w.Folder(QTest::currentDataTag(), mode_t(folderMode));
        QVERIFY(!folder.isEmpty());
        const QString path = folder + "/picture.bmp";
        const struct stat before = StatusOf(path);
        const Report report = w.Save({"--as-nobody", path});
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.titleAfter, path + " - 640x480");
        const struct stat after = StatusOf(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, uid_t(0));
        QCOMPARE(after.st_gid, gid_t(0));
        QCOMPARE(after.st_mode, mode_t(S_IFREG | 0666));
        QCOMPARE(after.st_size, 921654);
        QCOMPARE(Bytes(path).left(2), QByteArray("BM"));
        QCOMPARE(Entries(folder), QStringList{"picture.bmp"});
        QCOMPARE(Entries(w.state + "/daub"), QStringList());
    }

};

QTEST_MAIN(TestSaveThrough)
#include "tst_savethrough.moc"
