#include "Fixtures.h"
#include "files/PictureSaver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

struct stat StatusOf(const QString& path)
{
    struct stat info {};
    ::lstat(Native(path).constData(), &info);
    return info;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of an extended attribute, or null without one.
QByteArray Attribute(const QString& path, const char* name)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size = ::lgetxattr(Native(path).constData(), name, value.data(), std::size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

// An access list in the form the system keeps it: a version, then each entry's tag,
// permissions and id, in the order of their tags.
QByteArray AccessList(std::initializer_list<std::array<quint32, 3>> entries)
{
    QByteArray out;
    const auto put = [&out](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char(value >> (8 * i)));
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return out;
}

constexpr quint32 Owner = 0x01, User = 0x02, Group = 0x04, Mask = 0x10, Others = 0x20, Anyone = quint32(-1);

QImage Canvas()
{
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(qRgb(200, 30, 90));
    return canvas;
}

} // namespace

// What a save over a file keeps of it, and what it clears away beside it.
class TestReplacing : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray old;
    int n = 0;

    // A folder of its own for a row, holding the old picture.
    QString Folder()
    {
        const QString folder = dir.filePath(QString::number(n++));
        return QDir().mkpath(folder) && fixtures::Write(folder + "/picture.bmp", old) ? folder : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(qRgb(10, 200, 30));
        old = fixtures::Encoded(small, "BMP");
    }

    // Root's save over another user's file, as a careful editor's: the new picture takes all
    // the old file had, and an access list it lacked does not come from the folder.
    void replacedFileKeepsItsOwnerAndAttributes_data()
    {
        QTest::addColumn<int>("uid");
        QTest::addColumn<int>("gid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("folderHandsOnAList");
        const QByteArray list = AccessList({{Owner, 6, Anyone}, {User, 6, 12347}, {Group, 4, Anyone},
                                            {Mask, 6, Anyone}, {Others, 0, Anyone}});
        QTest::addRow("owner, group and mode") << 12345 << 12346 << 0640 << QByteArray() << QByteArray() << false;
        QTest::addRow("set-group mode") << 12345 << 12346 << 02750 << QByteArray() << QByteArray() << false;
        QTest::addRow("extended attribute") << 12345 << 12345 << 0600 << QByteArray("user.daub-test")
                                            << QByteArray("kept") << false;
        QTest::addRow("access list") << 12345 << 12345 << 0660 << QByteArray("system.posix_acl_access") << list << false;
        QTest::addRow("no access list, in a folder that hands one on") << 0 << 0 << 0644 << QByteArray()
                                                                       << QByteArray() << true;
    }
    void replacedFileKeepsItsOwnerAndAttributes()
    {
        QFETCH(int, uid);
        QFETCH(int, gid);
        QFETCH(int, mode);
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArray, value);
        QFETCH(bool, folderHandsOnAList);
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString folder = Folder();
        const QString path = folder + "/picture.bmp";
        const QByteArray file = Native(path);
        QCOMPARE(::chown(file.constData(), uid_t(uid), gid_t(gid)), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
        if (!attribute.isEmpty()
            && ::lsetxattr(file.constData(), attribute.constData(), value.constData(), std::size_t(value.size()), 0) != 0)
            QSKIP(qPrintable("this file system does not take " + attribute));
        const QByteArray handedOn = AccessList({{Owner, 7, Anyone}, {User, 7, 12348}, {Group, 5, Anyone},
                                                {Mask, 7, Anyone}, {Others, 5, Anyone}});
        if (folderHandsOnAList
            && ::setxattr(Native(folder).constData(), "system.posix_acl_default", handedOn.constData(),
                          std::size_t(handedOn.size()), 0) != 0)
            QSKIP("this file system takes no access lists");
        const struct stat before = StatusOf(path);

        QCOMPARE(SavePicture(Canvas(), QSize(40, 30), path), QString());
        const struct stat after = StatusOf(path);
        QCOMPARE(Bytes(path).left(2), QByteArray("BM"));
        QCOMPARE(after.st_size, 54 + 40 * 3 * 30);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        if (!attribute.isEmpty())
            QCOMPARE(Attribute(path, attribute.constData()), value);
        QCOMPARE(Attribute(path, "system.posix_acl_access").isNull(), attribute != "system.posix_acl_access");
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"picture.bmp"});
    }

    // Another name of the file sees the new picture too: it is written through the one file.
    void hardLinkSeesTheNewPicture()
    {
        const QString folder = Folder();
        const QString path = folder + "/picture.bmp", other = folder + "/other name.bmp";
        QCOMPARE(::link(Native(path).constData(), Native(other).constData()), 0);
        const struct stat before = StatusOf(path);
        QCOMPARE(SavePicture(Canvas(), QSize(40, 30), other), QString());
        QCOMPARE(StatusOf(path).st_ino, before.st_ino);
        QCOMPARE(StatusOf(other).st_ino, before.st_ino);
        QCOMPARE(StatusOf(path).st_nlink, nlink_t(2));
        QCOMPARE(Bytes(path).size(), 54 + 40 * 3 * 30);
        QCOMPARE(Bytes(other), Bytes(path));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"other name.bmp", "picture.bmp"}));
    }

    // A save clears what a killed save left beside the file, and nothing that merely looks like it.
    void onlyAKilledSavesFileIsRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::addRow("empty, as a save's file starts") << ".daub-abcdefghij" << "empty" << true;
        QTest::addRow("a bitmap's start") << ".daub-0123456789" << "bitmap" << true;
        QTest::addRow("other bytes") << ".daub-abcdefghij" << "text" << false;
        QTest::addRow("a letter more") << ".daub-abcdefghijk" << "empty" << false;
        QTest::addRow("a letter less") << ".daub-abcdefghi" << "empty" << false;
        QTest::addRow("capitals") << ".daub-ABCDEFGHIJ" << "empty" << false;
        QTest::addRow("another prefix") << ".dauB-abcdefghij" << "empty" << false;
        QTest::addRow("a link to an empty file") << ".daub-abcdefghij" << "link" << false;
        QTest::addRow("a second name of a file") << ".daub-abcdefghij" << "hard link" << false;
        QTest::addRow("held by a save still writing") << ".daub-abcdefghij" << "locked" << false;
        QTest::addRow("a folder") << ".daub-abcdefghij" << "folder" << false;
        QTest::addRow("a pipe") << ".daub-abcdefghij" << "pipe" << false;
    }
    void onlyAKilledSavesFileIsRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString folder = Folder();
        const QString path = folder + '/' + name, elsewhere = dir.filePath(QStringLiteral("elsewhere %1").arg(n));
        const QByteArray file = Native(path);
        int lock = -1;
        if (kind == "empty" || kind == "locked" || kind == "hard link")
            QVERIFY(fixtures::Write(path, QByteArray()));
        if (kind == "bitmap")
            QVERIFY(fixtures::Write(path, old.left(40)));
        if (kind == "text")
            QVERIFY(fixtures::Write(path, "keep me\n"));
        if (kind == "link") {
            QVERIFY(fixtures::Write(elsewhere, QByteArray()));
            QVERIFY(QFile::link(elsewhere, path));
        }
        if (kind == "hard link")
            QCOMPARE(::link(file.constData(), Native(elsewhere).constData()), 0);
        if (kind == "locked") {
            lock = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(lock, LOCK_EX), 0);
        }
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        if (kind == "pipe")
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);

        QCOMPARE(SavePicture(Canvas(), QSize(40, 30), folder + "/picture.bmp"), QString());
        if (lock >= 0)
            ::close(lock);
        struct stat left {};
        QCOMPARE(::lstat(file.constData(), &left) != 0, removed);
        QCOMPARE(Bytes(folder + "/picture.bmp").size(), 54 + 40 * 3 * 30);
        if (kind == "link" || kind == "hard link")
            QVERIFY(QFileInfo::exists(elsewhere));
    }
};

QTEST_GUILESS_MAIN(TestReplacing)
#include "tst_replacing.moc"
