#include "core/History.h"
#include "surface/Journal.h"
#include "surface/Surface.h"

#include <QTest>

class TestBudget : public QObject {
    Q_OBJECT

private slots:
    // Sixty pictures opened on a small canvas, the window grown six times wider and taller,
    // then every Open undone and redone: the budget holds after each, and every step is kept,
    // since an Open undone keeps only what its picture covered, not the background the larger
    // window uncovered since.
    void opensUndoneInAGrownWindowKeepToTheBudget()
    {
        const QSize small(64, 48), grown(384, 288);
        Surface canvas(small);
        Journal journal;
        canvas.SetJournal(&journal);
        const std::size_t budget = std::size_t(1) << 20; // 85 pictures of the small canvas
        History history(budget);
        const auto colourOf = [](int i) { return RGB(4 * i, 255 - 4 * i, 100); };
        for (int i = 0; i < 60; ++i) {
            QImage picture(small, QImage::Format_RGB32);
            picture.fill(ToQRgb(colourOf(i)));
            QVERIFY(canvas.SetPicture(picture));
            history.Record({journal.TakeStep(canvas.Buffer()), std::nullopt});
        }
        QVERIFY(canvas.Resize(grown));
        QString name;
        for (int i = 59; i >= 0; --i) {
            QVERIFY(history.Undo(canvas, name));
            QVERIFY2(history.Bytes() <= budget, qPrintable(QString::number(history.Bytes())));
            QCOMPARE(canvas.Point(10, 10), i > 0 ? colourOf(i - 1) : White);
            QCOMPARE(canvas.Point(300, 200), White);
        }
        QCOMPARE(history.Size(), std::size_t(60));
        for (int i = 0; i < 60; ++i) {
            QVERIFY(history.Redo(canvas, name));
            QVERIFY2(history.Bytes() <= budget, qPrintable(QString::number(history.Bytes())));
            QCOMPARE(canvas.Point(10, 10), colourOf(i));
            QCOMPARE(canvas.Point(63, 47), colourOf(i));
            QCOMPARE(canvas.Point(64, 47), White);
            QCOMPARE(canvas.Point(300, 200), White);
        }
        QVERIFY(!history.CanRedo());
    }

    // After an undo or a redo, too, the history keeps to its budget: it drops the oldest steps
    // that could be undone, then those that could be redone, farthest first, never the step
    // just reverted. Each of these five steps took back a picture of one pixel, and undone keeps
    // the whole 100 x 100 canvas, about 40 KB. Step i was done with the document named "i".
    void revertsKeepToTheBudget_data()
    {
        QTest::addColumn<int>("budget"); // in KB
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("kept"); // the names of the first and the last place kept
        QTest::addColumn<int>("redoesDropped");
        QTest::addRow("within the budget") << 1000 << "uuu" << "0-5" << 0;
        QTest::addRow("the oldest go, then the farthest redo") << 100 << "uuu" << "2-4" << 1;
        QTest::addRow("redone again, nothing more goes") << 100 << "uuurr" << "2-4" << 1;
        QTest::addRow("one undone step over the budget stays alone") << 20 << "u" << "4-5" << 0;
    }
    void revertsKeepToTheBudget()
    {
        QFETCH(int, budget);
        QFETCH(QString, script);
        QFETCH(QString, kept);
        QFETCH(int, redoesDropped);
        Surface canvas(QSize(100, 100));
        History history(std::size_t(budget) * 1000);
        for (int i = 0; i < 5; ++i) {
            QImage pixel(1, 1, QImage::Format_RGB32);
            pixel.fill(ToQRgb(RGB(0, 50 * i, 0)));
            Changes changes;
            changes.list.emplace_back(ContentsPatch{{pixel, ShownRows(1, 1)}, ShownRows(100, 100)});
            history.Record({std::move(changes), QString::number(i)});
        }
        QString name = QStringLiteral("5");
        for (const QChar c : script) {
            QVERIFY(c == 'u' ? history.Undo(canvas, name) : history.Redo(canvas, name));
            QVERIFY2(history.Bytes() <= std::size_t(budget) * 1000 || history.Size() == 1,
                     qPrintable(QString::number(history.Bytes())));
        }
        QCOMPARE(history.RedoesDropped(), std::size_t(redoesDropped));
        while (history.Undo(canvas, name)) {
        }
        const QString first = name;
        while (history.Redo(canvas, name)) {
        }
        QCOMPARE(first + '-' + name, kept);
    }
};

QTEST_MAIN(TestBudget)
#include "tst_budget.moc"
