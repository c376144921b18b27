#include "Ascii.h"
#include "PaintWatch.h"
#include "Fixtures.h"
#include "FormFixture.h"

#include <QTemporaryDir>

namespace {

// Runs a script of gestures and key presses on a started window. Each line is one of:
//   tool NAME          a click on the tool's button (its tooltip text)
//   colour CELL        a press on the palette cell
//   width N            the line-width menu's item N
//   drag X,Y X,Y ...   a drag with the left button through the points
//   click X,Y          a press and release without moving
//   undo / redo        the keys
//   canvas W H         the window resized for a canvas of W x H
void Run(FormFixture& f, const QStringList& script)
{
    const auto point = [](const QString& text) {
        const QStringList xy = text.split(',');
        return QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
    };
    for (const QString& line : script) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString& verb = words.front();
        if (verb == "tool") {
            const QString name = words.mid(1).join(' ');
            for (const Tools::ToolInfo& tool : Tools::Table)
                if (name == QLatin1String(tool.tooltip))
                    f.Choose(tool.code);
        } else if (verb == "colour") {
            const int cell = words[1].toInt();
            f.form->Picture2_MouseDown(1, 0, float(330 * (cell % 2) + 165), float(180 * (cell / 2) + 90));
        } else if (verb == "width") {
            f.form->pt_Click(words[1].toInt());
        } else if (verb == "drag") {
            QList<QPointF> points;
            for (const QString& p : words.mid(1))
                points << point(p);
            const QPointF first = points.front();
            f.form->Picture1_MouseDown(1, 0, float(first.x()), float(first.y()));
            for (const QPointF& p : points.mid(1))
                f.form->Picture1_MouseMove(1, 0, float(p.x()), float(p.y()));
            f.form->Picture1_MouseUp(1, 0, float(points.back().x()), float(points.back().y()));
        } else if (verb == "click") {
            const QPointF p = point(words[1]);
            f.form->Picture1_MouseDown(1, 0, float(p.x()), float(p.y()));
            f.form->Picture1_MouseUp(1, 0, float(p.x()), float(p.y()));
        } else if (verb == "undo") {
            f.form->Undo();
        } else if (verb == "redo") {
            f.form->Redo();
        } else if (verb == "canvas") {
            f.form->resize(words[1].toInt() + 54, words[2].toInt());
        } else {
            QFAIL(qPrintable("unknown step: " + line));
        }
    }
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedo_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");
        const QStringList blank{"..........", "..........", "..........", "..........",
                                "..........", ".........."};
        const QStringList stroke{"..........", ".#######..", "..........", "..........",
                                 "..........", ".........."};
        const QStringList box{"..........", ".######...", ".#....#...", ".#....#...",
                              ".######...", ".........."};
        const QStringList filledBox{"..........", ".######...", ".#rrrr#...", ".#rrrr#...",
                                    ".######...", ".........."};
        const QStringList draw{"tool Draw", "drag 1,1 4,1 7,1"};
        const QStringList drawBox{"tool Square", "drag 1,1 6,4"};

        QTest::addRow("a stroke, undone") << draw + QStringList{"undo"} << blank;
        QTest::addRow("a stroke, undone and redone") << draw + QStringList{"undo", "redo"} << stroke;
        QTest::addRow("undo with nothing done") << QStringList{"undo", "redo"} << blank;
        QTest::addRow("redo with nothing undone") << draw + QStringList{"redo"} << stroke;
        QTest::addRow("two strokes, the last undone")
            << draw + QStringList{"drag 1,3 7,3", "undo"} << stroke;
        QTest::addRow("two strokes, both undone, one redone")
            << draw + QStringList{"drag 1,3 7,3", "undo", "undo", "redo"} << stroke;
        QTest::addRow("a new change drops the redo")
            << draw + QStringList{"undo", "drag 2,4 2,4 6,4", "redo"}
            << QStringList{"..........", "..........", "..........", "..........", "..#####...",
                           ".........."};
        QTest::addRow("a click with Draw records nothing")
            << draw + QStringList{"click 3,3", "undo"} << blank;
        QTest::addRow("a stroke is one step, however many moves")
            << QStringList{"tool Draw", "drag 1,1 2,1 3,1 4,1 5,1 6,1 7,1", "drag 1,3 7,3",
                           "undo"}
            << stroke;
        QTest::addRow("choosing tool, colour and width are no steps")
            << draw + QStringList{"tool Oval", "colour 12", "width 3", "undo"} << blank;
        QTest::addRow("picking up a colour is no step")
            << draw + QStringList{"tool Pick up colour", "drag 2,1 3,1", "undo"} << blank;
        QTest::addRow("a figure, undone") << drawBox + QStringList{"undo"} << blank;
        QTest::addRow("a fill, undone")
            << drawBox + QStringList{"colour 12", "tool Fill", "click 3,2", "undo"} << box;
        QTest::addRow("a fill, undone and redone")
            << drawBox + QStringList{"colour 12", "tool Fill", "click 3,2", "undo", "redo"}
            << filledBox;
        QTest::addRow("a fill on its own colour records nothing")
            << drawBox + QStringList{"colour 12", "tool Fill", "click 3,2", "click 3,3", "undo"}
            << box;
        QTest::addRow("an erase over the drawing, undone")
            << draw + QStringList{"tool Erase", "drag 3,1 5,1", "undo"} << stroke;
        QTest::addRow("an erase that changes nothing records nothing")
            << draw + QStringList{"tool Erase", "drag 300,300 320,310", "undo"} << blank;
        QTest::addRow("a paint stroke, undone")
            << draw + QStringList{"tool paint", "drag 2,4 8,4", "undo"} << stroke;
        QTest::addRow("undone after the window shrank and grew again")
            << draw + QStringList{"canvas 5 3", "undo", "canvas 640 480"} << blank;
        QTest::addRow("redone after the window shrank and grew again")
            << draw + QStringList{"undo", "canvas 5 3", "canvas 640 480", "redo"} << stroke;
    }
    void undoAndRedo()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        FormFixture f;
        Run(f, script);
        COMPARE_ASCII(f.surface().Image(), expected);
    }

    void airBrushStrokeIsOneStep()
    {
        FormFixture f;
        FixedRandom random({0.1f, 0.9f, 0.5f, 0.3f, 0.7f});
        f.form->UseRandomSource(random);
        Run(f, {"tool Air brush", "drag 50,50 60,50 70,55 80,60"});
        QVERIFY(f.surface().Image() != Surface(QSize(640, 480)).Image());
        f.form->Undo();
        QCOMPARE(f.surface().Image(), Surface(QSize(640, 480)).Image());
    }

    void undoReachesTheScreen()
    {
        FormFixture f;
        Run(f, {"tool Draw", "drag 100,100 200,150"});
        QTest::qWait(50);
        const PaintWatch watch(f.canvas());
        f.form->Undo();
        QTRY_VERIFY(watch.painted().contains(QRect(QPoint(100, 100), QPoint(200, 150))));
    }

    void openIsAStepWithItsName()
    {
        QTemporaryDir dir;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        const QString path = dir.filePath("blue.png");
        QVERIFY(picture.save(path));
        FormFixture f;
        Run(f, {"tool Draw", "drag 1,1 4,1 7,1"});
        const QImage drawn = f.surface().Image().copy();
        f.dialogs.fileNames.push_back(path);
        f.Load();
        QCOMPARE(f.form->windowTitle(), path + " - 640x480");
        QCOMPARE(f.surface().Point(5, 5), RGB(0, 0, 255));

        f.form->Undo();
        QCOMPARE(f.surface().Image(), drawn);
        QCOMPARE(f.document().docName(), QStringLiteral("Untitled 1"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));

        f.form->Redo();
        QCOMPARE(f.surface().Point(5, 5), RGB(0, 0, 255));
        QCOMPARE(f.surface().Point(5, 1), RGB(0, 0, 255));
        QCOMPARE(f.surface().Point(30, 1), White);
        QCOMPARE(f.form->windowTitle(), path + " - 640x480");

        // A failed open is no step: one undo still goes back past the picture.
        f.dialogs.fileNames.push_back(dir.filePath("missing.png"));
        f.Load();
        QCOMPARE(f.dialogs.messages.size(), 1);
        f.form->Undo();
        QCOMPARE(f.surface().Image(), drawn);
    }

    void openUndoneInAResizedWindow()
    {
        QTemporaryDir dir;
        QImage picture(700, 500, QImage::Format_RGB32);
        picture.fill(qRgb(0, 255, 0));
        const QString path = dir.filePath("green.png");
        QVERIFY(picture.save(path));
        FormFixture f;
        Run(f, {"tool Draw", "drag 600,400 630,400"});
        f.dialogs.fileNames.push_back(path);
        f.Load();
        Run(f, {"canvas 700 500", "undo"});
        QCOMPARE(f.surface().Size(), QSize(700, 500));
        QCOMPARE(f.surface().Point(610, 400), Black);
        QCOMPARE(f.surface().Point(690, 490), White);
        Run(f, {"canvas 300 200", "redo", "canvas 700 500"});
        // The picture was clipped to the canvas it was opened into.
        QCOMPARE(f.surface().Point(630, 470), RGB(0, 255, 0));
        QCOMPARE(f.surface().Point(690, 490), White);
    }

    void keysDoNothingWhileAStrokeIsHeld()
    {
        FormFixture f;
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        Run(f, {"tool Draw", "drag 1,5 7,5"});
        f.form->Picture1_MouseDown(1, 0, 1, 1);
        f.form->Picture1_MouseMove(1, 0, 4, 1);
        QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.form.get(), Qt::Key_Y, Qt::ControlModifier);
        f.form->Picture1_MouseMove(1, 0, 7, 1);
        f.form->Picture1_MouseUp(1, 0, 7, 1);
        COMPARE_ASCII(f.surface().Image(), (QStringList{"..........", ".#######..", "..........",
                                                       "..........", "..........", ".#######.."}));
        QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier);
        COMPARE_ASCII(f.surface().Image(), (QStringList{"..........", "..........", "..........",
                                                       "..........", "..........", ".#######.."}));
        QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.surface().Point(4, 1), Black);
        QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.form.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.surface().Point(4, 1), Black);
    }

    void budgetDropsTheOldestStep()
    {
        // Three steps of 1000 x 100 pixels each, in a history that holds two of them.
        Surface canvas(QSize(1000, 400));
        Journal journal;
        canvas.SetJournal(&journal);
        const std::size_t budget = 1 << 20;
        History history(budget);
        for (int i = 0; i < 3; ++i) {
            canvas.Line(0, 100 * i, 999, 100 * i + 99, RGB(255, 0, 0), Surface::LineKind::FilledBox);
            history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        }
        QCOMPARE(history.Size(), std::size_t(2));
        QVERIFY(history.Bytes() <= budget);
        QString name;
        QVERIFY(history.Undo(canvas, name));
        QVERIFY(history.Undo(canvas, name));
        QVERIFY(!history.Undo(canvas, name));
        QCOMPARE(canvas.Point(500, 50), RGB(255, 0, 0)); // the first step stays done
        QCOMPARE(canvas.Point(500, 150), White);
        QCOMPARE(canvas.Point(500, 250), White);

        // A step larger than the whole budget is still kept, as the newest.
        canvas.Line(0, 0, 999, 399, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        QCOMPARE(history.Size(), std::size_t(1));
        QVERIFY(history.Undo(canvas, name));
        QCOMPARE(canvas.Point(500, 50), RGB(255, 0, 0));
        QCOMPARE(canvas.Point(500, 350), White);
    }

    void stepKeepsOnlyWhatChanged()
    {
        // A thin diagonal across a large canvas keeps tiles along it, not its bounding box.
        Surface canvas(QSize(3840, 2160));
        Journal journal;
        canvas.SetJournal(&journal);
        canvas.Line(0, 0, 3839, 2159);
        const Changes diagonal = journal.TakeStep(canvas.Buffer());
        QVERIFY2(diagonal.Bytes() < 3840 * 2160 * 4 / 50, qPrintable(QString::number(diagonal.Bytes())));
        // A small stroke keeps no more than its bounding rectangle and a little.
        canvas.Line(100, 100, 120, 110);
        const Changes small = journal.TakeStep(canvas.Buffer());
        QVERIFY2(small.Bytes() <= 21 * 11 * 4 + 256, qPrintable(QString::number(small.Bytes())));
        // A fill keeps a bit a pixel.
        canvas.SetFillStyle(Surface::Solid);
        canvas.SetFillColor(RGB(255, 0, 0));
        QVERIFY(canvas.ExtFloodFill(3000, 100, White));
        const Changes fill = journal.TakeStep(canvas.Buffer());
        QVERIFY2(fill.Bytes() <= 3840 * 2160 / 8 + 4096, qPrintable(QString::number(fill.Bytes())));
        // Drawing over a pixel and back again is no change.
        canvas.Line(10, 1000, 20, 1000, RGB(0, 255, 0));
        canvas.Line(10, 1000, 20, 1000, White);
        QVERIFY(journal.TakeStep(canvas.Buffer()).Empty());
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
