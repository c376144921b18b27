#include "Fixtures.h"
#include "PaintWatch.h"
#include "ScriptedDialogs.h"
#include "app/FirstFrame.h"
#include "app/Form1.h"
#include "core/NativePath.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/Shape.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

class TestStartUp : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString PicturePath()
    {
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
        picture.setPixel(2, 1, qRgb(0, 0, 255));
        const QString path = dir.filePath("small picture.bmp");
        picture.save(path, "BMP");
        return path;
    }

private slots:
    void initTestCase() { QCOMPARE(qApp->primaryScreen()->logicalDotsPerInchX(), 96.0); }

    void title_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("loaded");
        const QString path = PicturePath();
        QTest::addRow("no arguments") << "" << "Untitled 1 - 640x480" << true;
        QTest::addRow("a picture") << path << path + " - 640x480" << true;
        QTest::addRow("quoted: the quotes are part of the name")
            << '"' + path + '"' << " - 640x480" << false;
        QTest::addRow("missing file") << dir.filePath("nothing.bmp") << " - 640x480" << false;
        QTest::addRow("not a picture") << dir.path() << " - 640x480" << false;
    }
    void title()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, title);
        QFETCH(bool, loaded);
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(form.Form_Load(commandLine), loaded);
        form.show();
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(form.size(), QSize(694, 480));
        const Surface& canvas = form.document().surface();
        QCOMPARE(canvas.Image().size(), QSize(640, 480));
        // The window's first size is no step of a growing window: no room is kept beyond it.
        QCOMPARE(canvas.Buffer().size(), QSize(640, 480));
        QCOMPARE(form.ui().Picture1->size(), QSize(640, 480));
        QCOMPARE(canvas.Point(0, 0), loaded && !commandLine.isEmpty() ? RGB(255, 0, 0) : White);
        if (loaded && !commandLine.isEmpty()) {
            QCOMPARE(canvas.Point(2, 1), RGB(0, 0, 255));
            QCOMPARE(canvas.Point(3, 0), White);
            QCOMPARE(canvas.Point(0, 2), White);
        }
    }

    void commandLineIsTheArgumentsJoined()
    {
        QCOMPARE(Form1::CommandLineText({"daub"}), QString());
        QCOMPARE(Form1::CommandLineText({"daub", "my", "picture.bmp"}), QStringLiteral("my picture.bmp"));
        QCOMPARE(Form1::CommandLineText({"daub", "\"a b\""}), QStringLiteral("\"a b\""));
        // Qt's own options are part of the path too.
        QCOMPARE(Form1::CommandLineText({"daub", "-platform", "x.png"}), QStringLiteral("-platform x.png"));
        // Bytes that are not UTF-8 come back exactly.
        const QString latin1 = Form1::CommandLineText({"daub", "caf\xe9.png"});
        QCOMPARE(NativePath(latin1), QByteArray("caf\xe9.png"));
        QCOMPARE(DisplayPath(latin1), QStringLiteral("caf\uFFFD.png"));
        QCOMPARE(NativePath(Form1::CommandLineText({"daub", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xa8.png"})),
                 QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xa8.png"));
    }

    void wholePictureOfTheCanvasSizeAndLargerShows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("smaller") << QSize(300, 200);
        QTest::addRow("the design size of the canvas") << QSize(233, 300);
        QTest::addRow("the canvas's size") << QSize(640, 480);
        QTest::addRow("larger") << QSize(1000, 700);
    }
    void wholePictureOfTheCanvasSizeAndLargerShows()
    {
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) / 8 & 255));
        const QString path = dir.filePath(QStringLiteral("start %1x%2.png").arg(size.width()).arg(size.height()));
        QVERIFY(picture.save(path));
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        QVERIFY(form.Form_Load(path));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage canvas = form.ui().Picture1->surface().Image();
        QCOMPARE(canvas.size(), QSize(640, 480));
        const QSize shown = size.boundedTo(canvas.size());
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const QRgb want = x < shown.width() && y < shown.height() ? picture.pixel(x, y) : qRgb(255, 255, 255);
                if (canvas.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                         .arg(x).arg(y).arg(canvas.pixel(x, y), 0, 16).arg(want, 0, 16)));
            }
        QCOMPARE(form.windowTitle(), path + " - 640x480");
    }

    void openReachesTheScreen()
    {
        QImage picture(500, 400, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        const QString path = dir.filePath("opened.png");
        QVERIFY(picture.save(path));
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(50);
        const PaintWatch watch(*form.ui().Picture1);
        dialogs.fileNames.push_back(path);
        form.Toolbar1_ButtonClick(Toolbar::LoadButton);
        QCOMPARE(form.windowTitle(), path + " - 640x480");
        // Everything the picture changed is painted again.
        QTRY_VERIFY(watch.painted().contains(QRect(0, 0, 640, 480)));
    }

    void controlsSitAtTheirDesignPlaces()
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        form.show();
        const Form1::Controls& ui = form.ui();
        QCOMPARE(ui.Toolbar1->geometry(), QRect(640, 0, 49, 480));
        QCOMPARE(ui.Frame1->geometry(), QRect(640, 148, 47, 157));
        QCOMPARE(ui.Picture2->geometry(), QRect(4, 54, 44, 157));
        QCOMPARE(ui.Image1->geometry(), QRect(4, 26, 34, 25));
        QCOMPARE(ui.Shape1->geometry(), QRect(5, 31, 29, 15));
        QCOMPARE(ui.Linewidth->geometry(), QRect(1, 8, 42, 13));
        // The side panel lies in front of the tool strip.
        QWidget* front = form.childAt(660, 200);
        QVERIFY(front == ui.Frame1 || ui.Frame1->isAncestorOf(front));
        QCOMPARE(ui.Picture1->accessibleName(), QStringLiteral("Canvas"));
        QCOMPARE(ui.Picture2->accessibleName(), QStringLiteral("Palette"));
        QCOMPARE(ui.Image1->accessibleName(), QStringLiteral("Colour"));
        QCOMPARE(ui.Linewidth->accessibleName(), QStringLiteral("Line width"));
    }

    void resizeMovesTheBandAndRetitles()
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        form.show();
        form.resize(form.width() + 100, form.height() + 30); // 1500 and 450 twips
        QCOMPARE(form.windowTitle(), QStringLiteral("Untitled 1 - 740x510"));
        QCOMPARE(form.ui().Picture1->surface().Image().size(), QSize(740, 510));
        QCOMPARE(form.ui().Toolbar1->geometry(), QRect(740, 0, 49, 510));
        QCOMPARE(form.ui().Frame1->pos(), QPoint(740, 148));
    }

    void shrinkingKeepsTheDrawing()
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        form.show();
        Surface& canvas = form.document().surface();
        canvas.Line(600, 400, 600, 400, RGB(255, 0, 0));
        form.resize(300, 320);
        QCOMPARE(canvas.Point(600, 400), NoColour);
        form.resize(694, 480);
        QCOMPARE(canvas.Point(600, 400), RGB(255, 0, 0));
    }

    void neverSmallerThanTheSidePanel()
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        form.show();
        form.resize(1, 1);
        QVERIFY(form.ui().Picture1->surface().Image().width() >= 1);
        QVERIFY(form.rect().contains(form.ui().Frame1->geometry()));
        QVERIFY(form.windowTitle().startsWith("Untitled 1 - 1x"));
    }

    void paletteCells_data()
    {
        QTest::addColumn<int>("cell");
        for (int i = 0; i < 16; ++i)
            QTest::addRow("cell %d", i) << i;
    }
    void paletteCells()
    {
        QFETCH(int, cell);
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        const Surface& palette = form.ui().Picture2->surface();
        const int col = cell % 2, row = cell / 2;
        // Inside each cell, away from the edges it shares with its neighbours.
        for (const QPointF& at : {QPointF(20, 20), QPointF(310, 160), QPointF(165, 90)})
            QCOMPARE(palette.Point(330 * col + at.x(), 180 * row + at.y()), QBColor(cell));
    }

    void stripBelowTheCellsShowsTheBackground()
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load(QString());
        const Surface& palette = form.ui().Picture2->surface();
        const Colour background = FromQColor(form.ui().Picture2->palette().color(QPalette::Window));
        QCOMPARE(palette.Point(100, 1480), background);
        QCOMPARE(palette.Point(500, 1530), background);
        // The panel cuts the palette off: no rows are kept below its edge.
        const Form1::Controls& ui = form.ui();
        QCOMPARE(palette.Size(), QSize(ui.Picture2->width(), ui.Frame1->height() - ui.Picture2->y()));
    }

    void workPutOffUntilTheFirstFrameRunsOnceAfterIt_data()
    {
        QTest::addColumn<int>("shown"); // 0 after the request, 1 before it, 2 never
        QTest::addRow("asked before the window shows") << 0;
        QTest::addRow("asked once it is on the screen") << 1;
        QTest::addRow("a window that never shows gets it too") << 2;
    }
    void workPutOffUntilTheFirstFrameRunsOnceAfterIt()
    {
        QFETCH(int, shown);
        QWidget window;
        window.resize(100, 80);
        const PaintWatch watch(window);
        int runs = 0;
        bool paintedBefore = false;
        const auto work = [&] {
            ++runs;
            paintedBefore = !watch.painted().isEmpty();
        };
        if (shown == 1) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        AfterFirstFrame(window, work);
        QCOMPARE(runs, 0);
        if (shown == 0)
            window.show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
        QCOMPARE(paintedBefore, shown != 2);
        window.update();
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
