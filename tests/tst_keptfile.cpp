#include "Fixtures.h"
#include "KeptFixtures.h"
#include "core/Document.h"
#include "core/NativePath.h"
#include "files/keep/Mirror.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

namespace {

// A file of the bytes, open for reading.
struct Bytes {
    QTemporaryDir dir;
    QString path = dir.filePath("copy.bmp");

    explicit Bytes(const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    ReadKept Read() const
    {
        const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        return ReadKeptInfo(fd.Get());
    }
};

QByteArray KeptBytes(const QImage& pixels, const KeptInfo& info)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("k"));
    const Descriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (WriteKept(fd.Get(), pixels, info) != 0)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutAt(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

} // namespace

// The kept copy's file, the copy of the canvas it is written from, and the slots it lives in.
class TestKeptFile : public QObject {
    Q_OBJECT

    QTemporaryDir state_;

private slots:
    void initTestCase()
    {
        QVERIFY(state_.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
    }

    // What is written is read back: the pixels through the picture loader, and the info.
    void roundTrip_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QByteArray>("name");
        QTest::addRow("one pixel") << QSize(1, 1) << QSize(1, 1) << QByteArray("Untitled 1");
        QTest::addRow("the top-left of a larger image")
            << QSize(150, 90) << QSize(131, 77) << QByteArray("/tmp/a picture.png");
        QTest::addRow("no name") << QSize(64, 64) << QSize(64, 64) << QByteArray();
        QTest::addRow("a name that is not UTF-8")
            << QSize(20, 10) << QSize(20, 10) << QByteArray("/tmp/caf\xe9 \xff.bmp");
        QTest::addRow("a long name") << QSize(3, 2) << QSize(3, 2) << QByteArray(4000, 'n');
    }
    void roundTrip()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, canvas);
        QFETCH(QByteArray, name);
        const QImage pixels = kept::Pattern(image, 5);
        const KeptInfo info{name, canvas, 1767225600123};
        const Bytes file(KeptBytes(pixels, info));
        const ReadKept read = file.Read();
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.info.name, name);
        QCOMPARE(read.info.size, canvas);
        QCOMPARE(read.info.keptAt, info.keptAt);
        const LoadedPicture loaded = LoadPicture(file.path, White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        COMPARE_PICTURES(loaded.image, pixels.copy(QRect(QPoint(), canvas)));
        // Any viewer reads it as the bitmap it is.
        COMPARE_PICTURES(QImage(file.path, "bmp"), pixels.copy(QRect(QPoint(), canvas)));
    }

    // The window's copy, whose rows go to the disk as they lie, whole pages of them or not.
    void aCopyWrittenFromTheMirror_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("whole pages") << QSize(640, 480);
        QTest::addRow("pages and a part") << QSize(333, 77);
        QTest::addRow("less than a page") << QSize(7, 5);
    }
    void aCopyWrittenFromTheMirror()
    {
        QFETCH(QSize, size);
        Surface canvas(size);
        QVERIFY(canvas.SetPicture(kept::Pattern(size, 6)));
        Mirror mirror;
        QVERIFY(mirror.Update(canvas));
        const Bytes file(KeptBytes(mirror.Image(), {"m", size, 0}));
        QVERIFY2(file.Read().error.isEmpty(), qPrintable(file.Read().error));
        COMPARE_PICTURES(kept::Picture(file.path), kept::Pattern(size, 6));
    }

    // A copy that is damaged, cut short or made to mislead is told, whatever it claims.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QImage pixels = kept::Pattern(QSize(40, 30), 2);
        const QByteArray whole = KeptBytes(pixels, {"Untitled 1", pixels.size(), 0});
        const QString damaged = QStringLiteral("the copy is damaged or incomplete");
        QTest::addRow("empty") << QByteArray() << damaged;
        QTest::addRow("garbage") << fixtures::RandomBytes(whole.size(), 3) << damaged;
        QTest::addRow("cut short by a byte") << whole.chopped(1) << damaged;
        QTest::addRow("cut short in its pixels") << whole.left(3000) << damaged;
        QTest::addRow("a byte too many") << whole + 'x' << damaged;
        QByteArray lies = whole;
        PutAt(lies, lies.size() - 20, 0xFFFFFFF0); // the name's length
        QTest::addRow("a name longer than the file") << lies << damaged;
        lies = whole;
        PutAt(lies, 18, 41); // the bitmap's width, against the info's
        QTest::addRow("the bitmap tells another size") << lies << damaged;
        lies = whole;
        PutAt(lies, 22, 30); // rows from the bottom
        QTest::addRow("rows the other way") << lies << damaged;
        lies = whole;
        PutAt(lies, lies.size() - 8, 60000);
        PutAt(lies, lies.size() - 4, 60000);
        PutAt(lies, 18, 60000);
        PutAt(lies, 22, quint32(-60000));
        QTest::addRow("a huge size claimed") << lies << QStringLiteral("the picture is too large (60000 x 60000 pixels)");
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QCOMPARE(Bytes(bytes).Read().error, error);
    }

    // After each change of the canvas, however it came, the copy holds what the canvas shows.
    void theMirrorFollowsTheCanvas()
    {
        Document d(QSize(300, 200)); // not a whole number of tiles either way
        Mirror mirror;
        Surface& s = d.surface();
        const auto check = [&](const char* after) {
            QVERIFY(mirror.Update(s));
            const QString diff = kept::Differs(mirror.Image(), s.Image());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(after, diff)));
            QVERIFY(!s.Changed().Any());
        };
        check("nothing");
        s.Line(10, 10, 290, 190);
        d.EndStep();
        check("a stroke");
        s.Line(295, 5, 299, 199, RGB(255, 0, 0), Surface::LineKind::FilledBox);
        check("a box at the edge");
        s.SetFillStyle(Surface::Solid);
        s.SetFillColor(RGB(0, 0, 255));
        s.ExtFloodFill(100, 150, White);
        d.EndStep();
        check("a fill");
        d.Undo();
        check("an undo");
        d.Redo();
        check("a redo");
        QCOMPARE(d.PastePicture(kept::Pattern(QSize(70, 500), 4)), QString());
        check("a paste");
        QCOMPARE(d.ReplacePicture(kept::Pattern(QSize(120, 250), 9), QStringLiteral("p.png")), QString());
        check("an Open");
        d.Undo();
        check("the Open undone");
        QVERIFY(s.Resize(QSize(420, 260)));
        check("growing");
        s.Line(400, 250, 419, 259, RGB(0, 255, 0), Surface::LineKind::FilledBox);
        check("a box in the new part");
        QVERIFY(s.Resize(QSize(200, 100)));
        check("shrinking");
        QVERIFY(s.Resize(QSize(420, 260)));
        check("growing back");
    }

    // A write given up leaves the copy before it whole, and nothing beside it.
    void anAbandonedWriteLeavesTheLastCopy()
    {
        int error = 0;
        Slot slot = Slot::Create(error);
        QVERIFY2(slot.IsHeld(), qPrintable(Reason(error)));
        const QImage first = kept::Pattern(QSize(600, 400), 1);
        QCOMPARE(slot.Write(first, {"a", first.size(), 0}), 0);
        const QStringList files = kept::Files();
        const std::atomic<bool> abandon{true};
        const QImage second = kept::Pattern(QSize(600, 400), 2);
        QCOMPARE(slot.Write(second, {"b", second.size(), 0}, &abandon), ECANCELED);
        QCOMPARE(kept::Files(), files);
        COMPARE_PICTURES(kept::Picture(QFile::decodeName(slot.CopyPath())), first);
        QCOMPARE(slot.Read().info.name, QByteArray("a"));
        slot.Remove();
        QCOMPARE(kept::Files(), QStringList());
    }

    // A slot is held by the window that made it, against every other, in this process or
    // another, until it lets go or ends.
    void aSlotIsHeldUntilItsWindowEnds()
    {
        int error = 0;
        Slot mine = Slot::Create(error);
        QVERIFY2(mine.IsHeld(), qPrintable(Reason(error)));
        QVERIFY(!Slot::Take(KeptFolder::Open(), mine.Id()).IsHeld());
        QCOMPARE(TakenElsewhere(mine.Id()), QByteArray("not held"));
        // Holding nothing, it leaves nothing once let go.
        mine.Release();
        QCOMPARE(kept::Files(), QStringList());

        QProcess other;
        other.start(QStringLiteral(KEEP_HELPER), {"create", "30", "20", "4", "Untitled 1"});
        QVERIFY(other.waitForReadyRead(10000));
        const QByteArray id = other.readLine().trimmed();
        QVERIFY(!Slot::Take(KeptFolder::Open(), id).IsHeld());
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        // The system let go of its lock when it was killed.
        Slot taken = Slot::Take(KeptFolder::Open(), id);
        QVERIFY(taken.IsHeld());
        COMPARE_PICTURES(kept::Picture(kept::CopyPath(id)), kept::Pattern(QSize(30, 20), 4));
        taken.Remove();
        QCOMPARE(kept::Files(), QStringList());
    }

    // The eight newest slots stay, none older than thirty days, and never one a window holds.
    void pruningKeepsTheNewest()
    {
        const QImage picture = kept::Pattern(QSize(4, 4), 0);
        QList<QByteArray> ids;
        for (int i = 0; i < 11; ++i) {
            ids << kept::DeadSlot(picture, "n");
            QVERIFY(!ids.back().isEmpty());
            QVERIFY(kept::Age(kept::CopyPath(ids.back()), 3600 * (i + 1)));
        }
        // Older than the rest, and older than thirty days: held all the same.
        int error = 0;
        Slot held = Slot::Create(error);
        QCOMPARE(held.Write(picture, {"held", picture.size(), 0}), 0);
        QVERIFY(kept::Age(kept::CopyPath(held.Id()), 40 * 24 * 3600));
        // The youngest copy of all, set aside as unreadable, counts with the others.
        Slot aside = Slot::Take(KeptFolder::Open(), ids[0]);
        aside.SetAside();
        aside.Release();
        // A window killed after its copy was removed left its lock file behind.
        const QByteArray empty = kept::DeadSlot(picture, "y");
        QFile::remove(kept::CopyPath(empty));
        QVERIFY(kept::Age(kept::CopyPath(ids[10]), 31 * 24 * 3600));

        PruneSlots(KeptFolder::Open(), QDateTime::currentSecsSinceEpoch());
        QStringList expected{"kept-" + held.Id() + ".bmp", "kept-" + held.Id() + ".lock",
                             "kept-" + ids[0] + ".damaged", "kept-" + ids[0] + ".lock"};
        for (int i = 1; i < 8; ++i)
            expected << "kept-" + ids[i] + ".bmp" << "kept-" + ids[i] + ".lock";
        expected.sort();
        QCOMPARE(kept::Files(), expected);
        const std::vector<QByteArray> newestFirst = KeptSlots(KeptFolder::Open());
        QCOMPARE(newestFirst.front(), ids[1]);
        QCOMPARE(newestFirst.back(), held.Id());
        held.Remove();
        for (const QByteArray& id : ids)
            Slot::Take(KeptFolder::Open(), id).Remove();
        QCOMPARE(kept::Files(), QStringList());
    }

private:
    static QByteArray TakenElsewhere(const QByteArray& id)
    {
        QProcess other;
        other.start(QStringLiteral(KEEP_HELPER), {"take", QString::fromLatin1(id)});
        other.waitForReadyRead(10000);
        const QByteArray said = other.readLine().trimmed();
        other.closeWriteChannel();
        other.waitForFinished(10000);
        return said;
    }
};

QTEST_GUILESS_MAIN(TestKeptFile)
#include "tst_keptfile.moc"
