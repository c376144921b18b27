#include "Ascii.h"
#include "core/Document.h"

#include <QTest>

namespace {

QImage Blue()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    return picture;
}

// Runs one step of a script on the document:
//   draw         a stroke, ended as a release ends it
//   scribble     a stroke not ended yet
//   lost         a stroke whose change could not be kept
//   open NAME    a picture opened under the name
//   paste        a picture put in without a name
//   lay          a picture laid over the canvas, as a paste lays it
//   save NAME    saved under the name
//   restore NAME a kept drawing brought back under the name
//   undo, redo
void Run(Document& d, const QString& step)
{
    const QStringList words = step.split(' ');
    const QString& verb = words[0];
    if (verb == "draw" || verb == "scribble" || verb == "lost") {
        // A row of its own, so that every stroke changes pixels.
        static int row = 0;
        row = (row + 1) % 40;
        d.surface().Line(0, row, 30, row);
        if (verb == "lost")
            d.surface().GetJournal()->Lost();
        if (verb != "scribble")
            d.EndStep();
    } else if (verb == "open") {
        QCOMPARE(d.ReplacePicture(Blue(), words[1]), QString());
    } else if (verb == "paste") {
        QCOMPARE(d.ReplacePicture(Blue(), std::nullopt), QString());
    } else if (verb == "restore") {
        QCOMPARE(d.RestorePicture(Blue(), words[1]), QString());
    } else if (verb == "lay") {
        QCOMPARE(d.PastePicture(Blue()), QString());
    } else if (verb == "save") {
        d.MarkSaved(words[1]);
    } else if (verb == "undo") {
        d.Undo();
    } else if (verb == "redo") {
        d.Redo();
    } else {
        QFAIL(qPrintable("unknown step: " + step));
    }
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    // After each step: c for clean, - for not; + when the revision moved, . when it did not.
    void cleanMark_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<QString>("moved");
        QTest::addRow("a stroke") << QStringList{"draw"} << "-" << "+";
        QTest::addRow("a stroke undone is as the start")
            << QStringList{"draw", "undo", "redo"} << "-c-" << "+++";
        QTest::addRow("nothing to undo or redo") << QStringList{"undo", "redo"} << "cc" << "..";
        QTest::addRow("saved") << QStringList{"draw", "save a.bmp"} << "-c" << "++";
        QTest::addRow("a step after the save, undone")
            << QStringList{"draw", "save a.bmp", "draw", "undo", "redo"} << "-c-c-" << "+++++";
        QTest::addRow("undone past the save and redone")
            << QStringList{"draw", "draw", "save a.bmp", "undo", "undo", "redo", "redo"}
            << "--c---c" << "+++++++";
        QTest::addRow("saved after an undo")
            << QStringList{"draw", "draw", "undo", "save a.bmp", "redo", "undo"} << "---c-c"
            << "++++++";
        QTest::addRow("a new step after undoing past the save never comes back")
            << QStringList{"draw", "save a.bmp", "undo", "draw", "undo", "redo", "undo", "undo"}
            << "-c------" << "+++++++.";
        QTest::addRow("an open is clean, and undone is not")
            << QStringList{"draw", "open b.png", "undo", "undo", "redo", "redo"} << "-c---c"
            << "++++++";
        QTest::addRow("an open undone to a saved canvas")
            << QStringList{"draw", "save a.bmp", "open b.png", "undo"} << "-cc-" << "++++";
        QTest::addRow("a paste is a change") << QStringList{"open b.png", "paste", "undo"}
                                             << "c-c" << "+++";
        QTest::addRow("a drawing brought back is unsaved, and undone is as the start")
            << QStringList{"restore b.png", "undo", "redo", "save b.bmp"} << "-c-c" << "++++";
        QTest::addRow("a drawing brought back over an opened picture")
            << QStringList{"open a.png", "restore b.png", "undo"} << "c-c" << "+++";
        QTest::addRow("a picture laid over is a change") << QStringList{"open b.png", "lay", "undo", "redo"}
                                                         << "c-c-" << "++++";
        QTest::addRow("a change that could not be kept")
            << QStringList{"save a.bmp", "lost", "undo", "save a.bmp"} << "c--c" << "++.+";
        QTest::addRow("a stroke in progress is saved as a step of its own")
            << QStringList{"save a.bmp", "scribble", "save c.bmp", "undo", "redo"} << "ccc-c"
            << "+.+++";
    }
    void cleanMark()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, clean);
        QFETCH(QString, moved);
        Document d(QSize(40, 40));
        QVERIFY(d.IsClean());
        QString cleanAfter, movedAfter;
        for (const QString& step : script) {
            const std::uint64_t revision = d.Revision();
            Run(d, step);
            cleanAfter += d.IsClean() ? 'c' : '-';
            movedAfter += d.Revision() != revision ? '+' : '.';
        }
        QCOMPARE(cleanAfter, clean);
        QCOMPARE(movedAfter, moved);
    }

    // A picture the document starts from is no step, and the document is clean with it.
    void startsCleanWithAPicture()
    {
        Document d(QSize(40, 40));
        QVERIFY(d.StartWith(Blue()));
        QVERIFY(d.IsClean());
        QCOMPARE(d.surface().Point(7, 5), RGB(0, 0, 255));
        QCOMPARE(d.Undo().outcome, Document::Reverted::NothingToDo);
        QCOMPARE(d.surface().Point(7, 5), RGB(0, 0, 255));
    }

    // An undo or redo says what it did, and whether the name came back with it.
    void undoAndRedoTellWhatTheyDid()
    {
        Document d(QSize(40, 40));
        d.SetDocName("Untitled 1");
        Run(d, "draw");
        Run(d, "open b.png");
        QCOMPARE(d.docName(), QStringLiteral("b.png"));

        Document::Reverted r = d.Undo();
        QCOMPARE(r.outcome, Document::Reverted::Done);
        QVERIFY(r.renamed);
        QCOMPARE(d.docName(), QStringLiteral("Untitled 1"));
        QCOMPARE(d.surface().Point(7, 5), White);
        r = d.Undo();
        QCOMPARE(r.outcome, Document::Reverted::Done);
        QVERIFY(!r.renamed);
        QCOMPARE(d.Undo().outcome, Document::Reverted::NothingToDo);
        QCOMPARE(d.Redo().outcome, Document::Reverted::Done);
        r = d.Redo();
        QVERIFY(r.renamed);
        QCOMPARE(d.docName(), QStringLiteral("b.png"));
        QCOMPARE(d.Redo().outcome, Document::Reverted::NothingToDo);

        // A stroke left unended is the step that an undo takes back.
        d.surface().Line(0, 20, 30, 20);
        QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
        QCOMPARE(d.surface().Point(10, 20), White);
        QCOMPARE(d.surface().Point(7, 5), RGB(0, 0, 255));
    }

    // A picture laid over the canvas covers its top-left, clipped to the canvas; the drawing
    // beyond it stays, the step keeps only the pixels covered, and undo and redo swap them.
    void pictureLaidOver_data()
    {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("smaller than the canvas")
            << QStringList{"bbbb", "bgyb", "bbbb"}
            << QStringList{"bbbb##..", "bgyb.#..", "bbbb..#.", "r......#", ".r......", "..r....."};
        QTest::addRow("wider and taller, clipped")
            << QStringList{"yyyyyyyyyy", "y........y", "y........y", "y........y", "y........y",
                           "y........y", "y........y", "yyyyyyyyyy"}
            << QStringList{"yyyyyyyy", "y.......", "y.......", "y.......", "y.......", "y......."};
        QTest::addRow("one column down the side")
            << QStringList{"g", "g", "g", "g", "g", "g", "g", "g"}
            << QStringList{"g...##..", "g....#..", "g.....#.", "g......#", "gr......", "g.r....."};
    }
    void pictureLaidOver()
    {
        QFETCH(QStringList, picture);
        QFETCH(QStringList, expected);
        const QStringList drawing{"....##..", ".....#..", "......#.", "r......#", ".r......", "..r....."};
        Document d(QSize(8, 6));
        QVERIFY(d.StartWith(ascii::Image(drawing)));
        d.SetDocName("sketch.bmp");
        const std::size_t before = d.history().Bytes();
        QCOMPARE(d.PastePicture(ascii::Image(picture)), QString());
        COMPARE_ASCII(d.surface().Image(), expected);
        QCOMPARE(d.docName(), QStringLiteral("sketch.bmp"));
        QVERIFY(!d.IsClean());
        const QSize covered = ascii::Image(picture).size().boundedTo(QSize(8, 6));
        const std::size_t kept = d.history().Bytes() - before;
        QVERIFY2(kept >= std::size_t(covered.width() * covered.height()) * 4
                     && kept < std::size_t(covered.width() * covered.height()) * 4 + 512,
                 qPrintable(QStringLiteral("the step keeps %1 bytes").arg(kept)));

        QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
        COMPARE_ASCII(d.surface().Image(), drawing);
        QVERIFY(d.IsClean());
        QCOMPARE(d.Redo().outcome, Document::Reverted::Done);
        COMPARE_ASCII(d.surface().Image(), expected);
        QCOMPARE(d.docName(), QStringLiteral("sketch.bmp"));
    }

    // An Open on a canvas never drawn on keeps its pixels unwritten: undone, it shows the
    // background at the canvas's size then, and redone the picture again.
    void openOnABlankCanvasUndone_data()
    {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<QSize>("undoneAt");
        const QStringList whole{"bbbbbbbb", "bgyyyyyb", "bgyyyyyb", "bgyyyyyb", "bgyyyyyb", "bbbbbbbb"};
        const QStringList corner{"rg", "by"};
        QTest::addRow("the canvas's size, undone at once") << whole << QSize(8, 6);
        QTest::addRow("smaller, undone at once") << corner << QSize(8, 6);
        QTest::addRow("the canvas's size, undone on a larger canvas") << whole << QSize(13, 9);
        QTest::addRow("smaller, undone on a smaller canvas") << corner << QSize(3, 2);
    }
    void openOnABlankCanvasUndone()
    {
        QFETCH(QStringList, picture);
        QFETCH(QSize, undoneAt);
        const auto blank = [](QSize size) { return QStringList(size.height(), QString(size.width(), '.')); };
        Document d(QSize(8, 6));
        QVERIFY(d.surface().Blank());
        QCOMPARE(d.ReplacePicture(ascii::Image(picture), QStringLiteral("a.png")), QString());
        QStringList opened = blank(QSize(8, 6));
        for (int y = 0; y < picture.size(); ++y)
            opened[y].replace(0, picture[y].size(), picture[y]);
        COMPARE_ASCII(d.surface().Image(), opened);

        QVERIFY(d.surface().Resize(undoneAt));
        QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
        COMPARE_ASCII(d.surface().Image(), blank(undoneAt));
        QVERIFY(d.surface().Resize(QSize(8, 6)));
        QCOMPARE(d.Redo().outcome, Document::Reverted::Done);
        COMPARE_ASCII(d.surface().Image(), opened);
        QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
        COMPARE_ASCII(d.surface().Image(), blank(QSize(8, 6)));
    }

    // On a canvas of 3840 x 2160 a small paste keeps a small step, whatever the canvas holds.
    void smallPasteOnALargeCanvasKeepsLittle()
    {
        Document d(QSize(3840, 2160));
        d.surface().Line(0, 0, 3839, 2159);
        d.EndStep();
        const std::size_t before = d.history().Bytes();
        QCOMPARE(d.PastePicture(Blue()), QString());
        QVERIFY(d.history().Bytes() - before < 1024);
    }

    // A save marks the place, not the step: once the budget has dropped the steps before it,
    // undoing to the bottom of the history still finds the saved canvas clean.
    void theSavedPlaceOutlivesTheStepsDropped()
    {
        Surface canvas(QSize(1000, 400));
        Journal journal;
        canvas.SetJournal(&journal);
        History history(1 << 20);
        const auto stroke = [&](int i) {
            canvas.Line(0, 100 * i, 999, 100 * i + 99, RGB(255, 0, 0), Surface::LineKind::FilledBox);
            history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        };
        stroke(0);
        const History::Mark saved = history.Position();
        stroke(1);
        stroke(2);
        QCOMPARE(history.Size(), std::size_t(2));
        QVERIFY(history.Position() != saved);
        QString name;
        QVERIFY(history.Undo(canvas, name));
        QVERIFY(history.Undo(canvas, name));
        QVERIFY(!history.CanUndo());
        QCOMPARE(history.Position(), saved);
        history.Clear();
        QVERIFY(history.Position() != saved);
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
