#include "KeptForm.h"
#include "app/Layout.h"
#include "core/NativePath.h"

#include <QProcess>
#include <QtEndian>

// At start-up each drawing kept by a window no longer running is offered back: Restore lays it
// on the canvas as an Open does, Discard deletes it, and closing the question keeps it. A copy
// that cannot be read is told once and set aside, and the start goes on.
class TestKeptOffer : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnState> state_;

private slots:
    void init() { state_ = std::make_unique<OwnState>(); }
    void cleanup() { state_.reset(); }

    void restoreBringsTheDrawingBack_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("name");
        QTest::addRow("the start-up canvas") << QSize(640, 480) << QByteArray("Untitled 1");
        QTest::addRow("a larger canvas") << QSize(900, 610) << QByteArray("/tmp/drawn.png");
        QTest::addRow("a smaller canvas") << QSize(300, 200) << QByteArray("small.bmp");
        QTest::addRow("a name that is not UTF-8") << QSize(640, 480) << QByteArray("/tmp/caf\xe9.bmp");
    }
    void restoreBringsTheDrawingBack()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, name);
        const QImage drawing = kept::Pattern(size, 3);
        const QByteArray id = kept::DeadSlot(drawing, name);
        const QString start = state_->dir.filePath("start.png");
        QVERIFY(kept::Pattern(QSize(64, 48), 8).save(start));
        KeptForm f(std::chrono::hours(1), start);
        const QImage before = f.surface().Image();
        f.dialogs.keptAnswers = {KeptAnswer::Restore};
        f.form->OfferKeptCopies();

        QCOMPARE(f.dialogs.offers.size(), 1);
        const QString title = Title(DisplayPath(PathFromNative(name)), size);
        QVERIFY2(f.dialogs.offers.front().contains(title), qPrintable(f.dialogs.offers.front()));
        QCOMPARE(f.dialogs.messages, QStringList());
        // The canvas takes the drawing's size, or what the smallest window allows.
        const QSize canvas = f.surface().Size();
        QCOMPARE(canvas, size.expandedTo(QSize(size.width(), MinimumFormSize(f.form->twips()).height())));
        COMPARE_PICTURES(f.surface().Image().copy(QRect(QPoint(), size)), drawing);
        if (canvas != size)
            QCOMPARE(f.surface().Point(size.width() / 2, size.height()), White);
        QCOMPARE(f.document().docName(), PathFromNative(name));
        QCOMPARE(f.form->windowTitle(), Title(DisplayPath(PathFromNative(name)), canvas));
        // Unsaved work, kept now as this window's own, in place of the slot it came from.
        QVERIFY(!f.document().IsClean());
        f.keeper().Settle();
        QVERIFY(!kept::Copies().contains("kept-" + id + ".bmp"));
        const QString m = f.KeptAsShown();
        QVERIFY2(m.isEmpty(), qPrintable(m));
        // One step, as an Open: undone, the start-up picture and its name come back.
        f.form->Undo();
        QCOMPARE(f.document().docName(), start);
        const QRect shown = QRect(QPoint(), before.size()) & QRect(QPoint(), canvas);
        COMPARE_PICTURES(f.surface().Image().copy(shown), before.copy(shown));
        QVERIFY(f.document().IsClean());
    }

    // One drawing comes back a start; the others wait for the next, newest first.
    void oneDrawingAStart()
    {
        const QByteArray older = kept::DeadSlot(kept::Pattern(QSize(640, 480), 1), "older");
        QVERIFY(kept::Age(kept::CopyPath(older), 60));
        const QByteArray newer = kept::DeadSlot(kept::Pattern(QSize(640, 480), 2), "newer");
        auto first = std::make_unique<KeptForm>();
        first->dialogs.keptAnswers = {KeptAnswer::Restore, KeptAnswer::Restore};
        first->form->OfferKeptCopies();
        QCOMPARE(first->dialogs.offers.size(), 1);
        QCOMPARE(first->document().docName(), QStringLiteral("newer"));
        first->keeper().Settle();
        first.reset();

        KeptForm next;
        next.form->OfferKeptCopies();
        QCOMPARE(next.dialogs.offers.size(), 2);
        QVERIFY(next.dialogs.offers[0].contains("newer - 640x480"));
        QVERIFY(next.dialogs.offers[1].contains("older - 640x480"));
    }

    // Discarded, it is gone for good; kept, it is offered again at the next start.
    void discardAndKeep_data()
    {
        QTest::addColumn<KeptAnswer>("answer");
        QTest::addColumn<int>("offeredNext");
        QTest::addRow("discard") << KeptAnswer::Discard << 0;
        QTest::addRow("escape") << KeptAnswer::Keep << 1;
    }
    void discardAndKeep()
    {
        QFETCH(KeptAnswer, answer);
        QFETCH(int, offeredNext);
        kept::DeadSlot(kept::Pattern(QSize(40, 30), 1), "Untitled 1");
        {
            KeptForm f;
            f.dialogs.keptAnswers = {answer};
            f.form->OfferKeptCopies();
            QCOMPARE(f.dialogs.offers.size(), 1);
            QVERIFY(f.document().IsClean());
            QCOMPARE(f.surface().Point(5, 5), White);
            QCOMPARE(kept::Copies().size(), offeredNext);
        }
        KeptForm next;
        next.form->OfferKeptCopies();
        QCOMPARE(next.dialogs.offers.size(), offeredNext);
        QCOMPARE(kept::Files().size(), 2 * offeredNext);
    }

    // A damaged copy is told once and set aside; the good one beside it is still offered.
    void aDamagedCopyIsSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char* damage : {"cut short", "empty", "garbage", "a huge size claimed"})
            QTest::addRow("%s", damage) << QString(damage);
    }
    void aDamagedCopyIsSetAside()
    {
        QFETCH(QString, damage);
        const QImage good = kept::Pattern(QSize(640, 480), 1);
        const QByteArray goodId = kept::DeadSlot(good, "good");
        QVERIFY(kept::Age(kept::CopyPath(goodId), 60));
        const QByteArray badId = kept::DeadSlot(kept::Pattern(QSize(640, 480), 2), "bad");
        QFile bad(kept::CopyPath(badId));
        QVERIFY(bad.open(QIODevice::ReadWrite));
        QByteArray bytes = bad.readAll();
        if (damage == "cut short")
            bytes.truncate(5000);
        else if (damage == "empty")
            bytes.clear();
        else if (damage == "garbage")
            bytes = fixtures::RandomBytes(bytes.size(), 7);
        // The bitmap's header and the info after it agree on a picture far too large.
        const auto put = [&bytes](qsizetype at, qint32 value) { qToLittleEndian(value, bytes.data() + at); };
        if (damage == "a huge size claimed") {
            put(18, 30000);
            put(22, -30000);
            put(bytes.size() - 8, 30000);
            put(bytes.size() - 4, 30000);
        }
        QVERIFY(bad.resize(0) && bad.seek(0) && bad.write(bytes) == bytes.size());
        bad.close();

        {
            KeptForm f;
            f.dialogs.keptAnswers = {KeptAnswer::Keep};
            f.form->OfferKeptCopies();
            QCOMPARE(f.dialogs.messages.size(), 1);
            QVERIFY2(f.dialogs.messages.front().startsWith("A kept drawing could not be read"),
                     qPrintable(f.dialogs.messages.front()));
            QCOMPARE(f.dialogs.offers.size(), 1);
            QVERIFY(f.dialogs.offers.front().contains("good - 640x480"));
            QCOMPARE(kept::Files("kept-" + badId + ".*"),
                     QStringList({"kept-" + badId + ".damaged", "kept-" + badId + ".lock"}));
            // The start went on: the window draws.
            f.Step("stroke");
            QVERIFY(!f.document().IsClean());
        }
        KeptForm next;
        next.form->OfferKeptCopies();
        QCOMPARE(next.dialogs.messages, QStringList());
        QCOMPARE(next.dialogs.offers.size(), 1);
    }

    // A slot another process holds is never offered, nor pruned however old; once that
    // process is killed, it is.
    void aSlotOfARunningWindowIsLeftAlone()
    {
        QProcess other;
        other.start(QStringLiteral(KEEP_HELPER), {"create", "640", "480", "6", "theirs"});
        QVERIFY(other.waitForReadyRead(10000));
        const QByteArray id = other.readLine().trimmed();
        QVERIFY(kept::Age(kept::CopyPath(id), 40 * 24 * 3600));
        {
            KeptForm f;
            f.form->OfferKeptCopies();
            QCOMPARE(f.dialogs.offers, QStringList());
            QCOMPARE(kept::Files().size(), 2);
        }
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        QVERIFY(kept::Age(kept::CopyPath(id), 0));
        KeptForm f;
        f.dialogs.keptAnswers = {KeptAnswer::Restore};
        f.form->OfferKeptCopies();
        QCOMPARE(f.dialogs.offers.size(), 1);
        COMPARE_PICTURES(f.surface().Image(), kept::Pattern(QSize(640, 480), 6));
    }
};

QTEST_MAIN(TestKeptOffer)
#include "tst_keptoffer.moc"
