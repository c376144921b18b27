#include "KeptForm.h"
#include "core/NativePath.h"

using namespace std::chrono_literals;

// While the canvas holds changes no file has, the window keeps a copy of it in a slot of its
// own: brought up to date after each step, never during a stroke, at once on close, and gone
// once the canvas is as last saved or opened.
class TestKeeping : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnState> state_;

private slots:
    void init() { state_ = std::make_unique<OwnState>(); }
    void cleanup() { state_.reset(); }

    void eachStepIsKept_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("step");
        QTest::addRow("a stroke") << QStringList() << "stroke";
        QTest::addRow("a figure") << QStringList{"stroke"} << "box";
        QTest::addRow("a fill") << QStringList{"box"} << "fill";
        QTest::addRow("a paste") << QStringList{"stroke"} << "paste";
        QTest::addRow("an undo") << QStringList{"stroke", "box"} << "undo";
        QTest::addRow("a redo") << QStringList{"stroke", "box", "undo"} << "redo";
    }
    void eachStepIsKept()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, step);
        KeptForm f;
        for (const QString& s : before)
            f.Step(s);
        f.Keep();
        f.Step(step);
        f.Keep();
        const QString m = f.KeptAsShown();
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // A copy that falls due while the button is held waits for the release, and is taken then.
    void nothingIsKeptInTheMiddleOfAStroke()
    {
        KeptForm f;
        f.Step("stroke");
        f.form->Picture1_MouseDown(1, 0, 10, 300);
        f.form->Picture1_MouseMove(1, 0, 200, 310);
        f.Keep();
        f.form->Picture1_MouseMove(1, 0, 400, 330);
        f.Keep();
        QCOMPARE(kept::Copies(), QStringList());
        f.form->Picture1_MouseUp(1, 0, 400, 330);
        f.keeper().Settle();
        const QString m = f.KeptAsShown();
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QCOMPARE(f.surface().Point(400, 330), Black);
    }

    // Saved, opened, or undone back to either, the canvas needs no copy; the slot stays the
    // window's for the next change.
    void aCleanCanvasKeepsNoCopy_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("saved") << QStringList{"stroke", "save"};
        QTest::addRow("undone to the start") << QStringList{"stroke", "box", "undo", "undo"};
        QTest::addRow("undone to the save") << QStringList{"stroke", "save", "box", "undo"};
        QTest::addRow("opened") << QStringList{"stroke", "open"};
        QTest::addRow("saved while a copy waits") << QStringList{"stroke", "-", "box", "save"};
    }
    void aCleanCanvasKeepsNoCopy()
    {
        QFETCH(QStringList, steps);
        KeptForm f;
        const QString picture = state_->dir.filePath("picture.bmp");
        QVERIFY(kept::Pattern(QSize(50, 40), 1).save(picture));
        for (const QString& step : steps) {
            f.Step(step, picture);
            if (step == "stroke") {
                f.Keep();
                QVERIFY(f.KeptAsShown().isEmpty());
            }
        }
        f.Keep();
        QVERIFY(f.document().IsClean());
        QCOMPARE(kept::Copies(), QStringList());
        QCOMPARE(kept::Files("kept-*.lock").size(), 1);
        f.Step("stroke");
        f.Keep();
        const QString m = f.KeptAsShown();
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // A close writes the copy at once, the stroke a button still holds included; a clean
    // canvas leaves nothing.
    void aCloseKeepsTheCopyAtOnce_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("copiesBefore");
        QTest::addRow("unsaved") << QStringList{"stroke", "box"} << false << 2 << 0;
        QTest::addRow("a button held") << QStringList{"stroke"} << true << 2 << 0;
        QTest::addRow("held from a clean canvas") << QStringList() << true << 2 << 0;
        QTest::addRow("drawn on since the last copy")
            << QStringList{"stroke", "-", "box", "fill"} << false << 2 << 1;
        QTest::addRow("saved") << QStringList{"stroke", "-", "save"} << false << 0 << 0;
        QTest::addRow("untouched") << QStringList() << false << 0 << 0;
    }
    void aCloseKeepsTheCopyAtOnce()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, held);
        QFETCH(int, files);
        QFETCH(int, copiesBefore);
        KeptForm f(1h);
        for (const QString& step : steps)
            f.Step(step, state_->dir.filePath("saved.bmp"));
        if (held) {
            f.Choose(Tools::Draw);
            f.form->Picture1_MouseDown(1, 0, 30, 400);
            f.form->Picture1_MouseMove(1, 0, 300, 420);
        }
        f.Keep();
        QCOMPARE(kept::Copies().size(), copiesBefore);
        f.form->close();
        QCOMPARE(kept::Files("kept-*").size(), files);
        if (files) {
            const QString m = f.KeptAsShown();
            QVERIFY2(m.isEmpty(), qPrintable(m));
        }
        if (held)
            f.form->Picture1_MouseUp(1, 0, 300, 420);
    }

    // Two windows keep two copies apart; neither offers the other's while both run.
    void twoWindowsKeepApart()
    {
        auto one = std::make_unique<KeptForm>();
        auto two = std::make_unique<KeptForm>();
        one->Step("stroke");
        two->Step("box");
        two->Step("fill");
        one->Keep();
        two->Keep();
        const QStringList copies = kept::Copies();
        QCOMPARE(copies.size(), 2);
        QImage keptOne = kept::Picture(kept::Folder() + '/' + copies[0]);
        QImage keptTwo = kept::Picture(kept::Folder() + '/' + copies[1]);
        if (kept::Differs(keptOne, one->surface().Image()).size())
            std::swap(keptOne, keptTwo);
        COMPARE_PICTURES(keptOne, one->surface().Image());
        COMPARE_PICTURES(keptTwo, two->surface().Image());

        KeptForm third;
        third.form->OfferKeptCopies();
        QCOMPARE(third.dialogs.offers, QStringList());
        // Gone without a close, as in a crash: its copy is offered, and only that one.
        one.reset();
        third.form->OfferKeptCopies();
        QCOMPARE(third.dialogs.offers.size(), 1);
        QCOMPARE(kept::Copies().size(), 2);
    }

    // A folder that cannot be written is told once, and drawing goes on.
    void anUnwritableFolderIsToldOnce()
    {
        const QString file = state_->dir.filePath("a file");
        QVERIFY(fixtures::Write(file, "not a folder"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(file));
        KeptForm f;
        for (const char* step : {"stroke", "box", "fill"}) {
            f.Step(step);
            f.Keep();
        }
        f.form->close();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages.front().startsWith("Could not keep a copy of the drawing in " + file),
                 qPrintable(f.dialogs.messages.front()));
        QCOMPARE(f.surface().Point(630, 470), RGB(255, 0, 0));
        QCOMPARE(f.document().history().Size(), std::size_t(3));
    }

    // Turned off, nothing is kept, and nothing kept is offered.
    void turnedOffKeepsNothing()
    {
        const QByteArray id = kept::DeadSlot(kept::Pattern(QSize(8, 8), 1), "Untitled 1");
        qputenv("DAUB_KEEP", "off");
        {
            KeptForm f;
            f.Step("stroke");
            f.Keep();
            f.form->OfferKeptCopies();
            f.form->close();
            QCOMPARE(f.dialogs.offers, QStringList());
        }
        qunsetenv("DAUB_KEEP");
        QCOMPARE(kept::Files(), QStringList({"kept-" + id + ".bmp", "kept-" + id + ".lock"}));
    }
};

QTEST_MAIN(TestKeeping)
#include "tst_keeping.moc"
