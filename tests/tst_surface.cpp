#include "Ascii.h"
#include "surface/Journal.h"
#include "surface/Surface.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

Surface Blank(int w, int h) { return Surface(QSize(w, h)); }

// The first thing done with a surface's pixels.
using Touch = std::function<void(Surface&)>;

// A small picture laid on the surface as one step and undone; false when a step failed.
bool UndoAPicture(Surface& s, bool paintedOver)
{
    Journal journal;
    s.SetJournal(&journal);
    const QImage picture = ascii::Image({"rg", "by"});
    const bool laid = paintedOver ? s.PaintPicture(picture) : s.SetPicture(picture);
    Changes step = journal.TakeStep(s.Buffer());
    const bool undone = s.Revert(step);
    s.SetJournal(nullptr);
    return laid && undone;
}

} // namespace

Q_DECLARE_METATYPE(Touch)

class TestSurface : public QObject {
    Q_OBJECT

private slots:
    void segment_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("horizontal") << QPoint(1, 1) << QPoint(5, 1)
                                    << QStringList{".......", ".#####.", "......."};
        QTest::addRow("vertical") << QPoint(1, 0) << QPoint(1, 2)
                                  << QStringList{".#.", ".#.", ".#."};
        QTest::addRow("diagonal") << QPoint(0, 0) << QPoint(3, 3)
                                  << QStringList{"#...", ".#..", "..#.", "...#"};
        QTest::addRow("shallow, either way") << QPoint(6, 2) << QPoint(0, 0)
                                             << QStringList{"##.....", "..###..", ".....##"};
        QTest::addRow("one point") << QPoint(1, 1) << QPoint(1, 1)
                                   << QStringList{"...", ".#.", "..."};
    }
    void segment()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QStringList, expected);
        Surface s = Blank(int(expected[0].size()), int(expected.size()));
        QVERIFY(s.Line(from.x(), from.y(), to.x(), to.y()));
        COMPARE_ASCII(s.Image(), expected);
    }

    void widePenIsRoundAndCentred()
    {
        Surface s = Blank(11, 7);
        s.SetDrawWidth(3);
        s.Line(2, 3, 8, 3, RGB(255, 0, 0));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     "...........",
                                     "...........",
                                     ".rrrrrrrrr.",
                                     ".rrrrrrrrr.",
                                     ".rrrrrrrrr.",
                                     "...........",
                                     "...........",
                                 }));
        Surface dot = Blank(8, 8);
        dot.SetDrawWidth(4);
        QVERIFY(dot.PSet(4, 4));
        COMPARE_ASCII(dot.Image(), (QStringList{
                                       "........",
                                       "........",
                                       "...##...",
                                       "..####..",
                                       "..####..",
                                       "...##...",
                                       "........",
                                       "........",
                                   }));
    }

    void penWidthAcrossASegment_data()
    {
        QTest::addColumn<int>("width");
        for (int w = 1; w <= 16; ++w)
            QTest::addRow("width %d", w) << w;
    }
    void penWidthAcrossASegment()
    {
        QFETCH(int, width);
        Surface s = Blank(60, 60);
        s.SetDrawWidth(width);
        s.Line(10, 30, 50, 30);
        s.Line(30, 10, 30, 50);
        int across = 0, down = 0;
        for (int i = 0; i < 60; ++i) {
            across += s.Point(20, i) == Black;
            down += s.Point(i, 20) == Black;
        }
        QCOMPARE(across, width);
        QCOMPARE(down, width);
    }

    void boxIncludesBothCorners()
    {
        Surface s = Blank(7, 6);
        QVERIFY(s.Line(4, 4, 1, 1, std::nullopt, Surface::LineKind::Box));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     ".......",
                                     ".####..",
                                     ".#..#..",
                                     ".#..#..",
                                     ".####..",
                                     ".......",
                                 }));
    }

    void filledBoxGetsThePenRim()
    {
        Surface s = Blank(9, 9);
        s.SetDrawWidth(3);
        s.Line(3, 3, 5, 5, White - 0xFFFF, Surface::LineKind::FilledBox); // blue
        COMPARE_ASCII(s.Image(), (QStringList{
                                     ".........",
                                     ".........",
                                     "..bbbbb..",
                                     "..bbbbb..",
                                     "..bbbbb..",
                                     "..bbbbb..",
                                     "..bbbbb..",
                                     ".........",
                                     ".........",
                                 }));
    }

    void point()
    {
        Surface s = Blank(4, 3);
        s.Line(2, 1, 2, 1, RGB(255, 0, 0));
        QCOMPARE(s.Point(2, 1), RGB(255, 0, 0));
        QCOMPARE(s.Point(1.5, 1), RGB(255, 0, 0)); // halves go to the even neighbour
        QCOMPARE(s.Point(2.5, 1), RGB(255, 0, 0));
        QCOMPARE(s.Point(0, 0), White);
        QCOMPARE(s.Point(-1, 0), NoColour);
        QCOMPARE(s.Point(4, 0), NoColour);
        QCOMPARE(s.Point(0, 3), NoColour);
        QCOMPARE(s.Point(std::nan(""), 0), NoColour);
    }

    void circleAndEllipse()
    {
        Surface s = Blank(9, 9);
        QVERIFY(s.Circle(4, 4, 3));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     ".........",
                                     "...###...",
                                     "..#...#..",
                                     ".#.....#.",
                                     ".#.....#.",
                                     ".#.....#.",
                                     "..#...#..",
                                     "...###...",
                                     ".........",
                                 }));
        Surface e = Blank(12, 7);
        QVERIFY(e.Arc(1, 1, 10, 5));
        COMPARE_ASCII(e.Image(), (QStringList{
                                     "............",
                                     "...######...",
                                     ".##......##.",
                                     ".#........#.",
                                     ".##......##.",
                                     "...######...",
                                     "............",
                                 }));
    }

    // Every ellipse, however thin, touches the four sides of its bounds and nothing outside.
    void ellipseFitsItsBounds_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addRow("one pixel") << QRect(5, 5, 1, 1);
        QTest::addRow("two wide, tall") << QRect(3, 1, 2, 40);
        QTest::addRow("one high, wide") << QRect(1, 7, 45, 1);
        QTest::addRow("even") << QRect(2, 2, 20, 10);
        QTest::addRow("odd") << QRect(2, 3, 21, 13);
        QTest::addRow("square") << QRect(4, 4, 30, 30);
    }
    void ellipseFitsItsBounds()
    {
        QFETCH(QRect, bounds);
        for (const int width : {1, 5}) {
            Surface s = Blank(60, 60);
            s.SetDrawWidth(width);
            QVERIFY(s.Arc(bounds.left(), bounds.top(), bounds.right(), bounds.bottom()));
            const int rim = width / 2;
            const QRect reach = bounds.adjusted(-rim, -rim, rim, rim);
            QRect drawn;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    if (s.Point(x, y) == Black)
                        drawn |= QRect(x, y, 1, 1);
            QVERIFY2(reach.contains(drawn), qPrintable(QStringLiteral("width %1").arg(width)));
            if (width == 1)
                QCOMPARE(drawn, bounds);
        }
    }

    void roundRectCorners()
    {
        Surface s = Blank(12, 8);
        QVERIFY(s.RoundRect(1, 1, 10, 6, 4, 4));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     "............",
                                     "..########..",
                                     ".#........#.",
                                     ".#........#.",
                                     ".#........#.",
                                     ".#........#.",
                                     "..########..",
                                     "............",
                                 }));
        Surface wide = Blank(12, 8);
        QVERIFY(wide.RoundRect(1, 1, 10, 6, 9, 5)); // corners as large as the box: an ellipse
        Surface ellipse = Blank(12, 8);
        QVERIFY(ellipse.Arc(1, 1, 10, 6));
        QCOMPARE(wide.Image(), ellipse.Image());
    }

    void brushPaintsInteriorsOnlyWhenSolid()
    {
        Surface s = Blank(10, 10);
        s.SetFillColor(RGB(255, 0, 0));
        QVERIFY(s.RoundRect(1, 1, 8, 8, 2, 2));
        QCOMPARE(s.Point(4, 4), White);
        s.SetFillStyle(Surface::Solid);
        QVERIFY(s.RoundRect(1, 1, 8, 8, 2, 2));
        QCOMPARE(s.Point(4, 4), RGB(255, 0, 0));
        QCOMPARE(s.Point(1, 4), Black);
        QVERIFY(!s.SetFillStyle(2));
        QVERIFY(!s.SetDrawWidth(0));
        QVERIFY(!s.SetForeColor(NoColour));
    }

    // Handed a pen or a brush, an operation draws what the settings would draw with them, and
    // the settings stay as they were.
    void aHandedPenLeavesTheSettingsAlone()
    {
        const Surface::Pen red{RGB(255, 0, 0), 3};
        Surface handed = Blank(20, 12), set = Blank(20, 12);
        set.SetForeColor(red.colour);
        set.SetDrawWidth(red.width);
        QVERIFY(handed.Line(red, 2, 2, 17, 3));
        QVERIFY(set.Line(2, 2, 17, 3));
        QVERIFY(handed.Line(red, 3, 6, 8, 10, Surface::LineKind::FilledBox));
        QVERIFY(set.Line(3, 6, 8, 10, std::nullopt, Surface::LineKind::FilledBox));
        const QPointF dots[] = {{12, 8}, {16, 10}};
        QVERIFY(handed.PSet(red, dots));
        QVERIFY(set.PSet(dots));
        QCOMPARE(handed.Image(), set.Image());
        QCOMPARE(handed.ForeColor(), Black);
        QCOMPARE(handed.DrawWidth(), std::int16_t(1));
        QVERIFY(!handed.Line({NoColour, 1}, 0, 0, 5, 5));
        QVERIFY(!handed.Line({Black, 0}, 0, 0, 5, 5));

        // The fill with a brush of its own paints while the style stays transparent.
        QVERIFY(!handed.ExtFloodFill(0, 11, White));
        QVERIFY(handed.ExtFloodFill(0, 11, White, RGB(0, 0, 255)));
        QCOMPARE(handed.Point(19, 0), RGB(0, 0, 255));
        QCOMPARE(handed.Point(5, 2), RGB(255, 0, 0));
        QCOMPARE(handed.FillStyle(), std::int16_t(Surface::Transparent));
        QCOMPARE(handed.FillColor(), Black);
    }

    void farCoordinatesAreClipped()
    {
        Surface s = Blank(20, 10);
        s.SetDrawWidth(8);
        QVERIFY(s.Line(-1e6, 5, 1e6, 5));
        QVERIFY(s.Line(1e9, -1e9, -1e9, 1e9));
        QVERIFY(s.Circle(1e7, 1e7, 1e7 + 3));
        QVERIFY(s.RoundRect(-70000, -70000, 70000, 70000, 30000, 30000));
        QCOMPARE(s.Point(0, 5), Black);
        QCOMPARE(s.Point(19, 5), Black);
        QVERIFY(!s.Line(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1));
        QVERIFY(s.Line(std::numeric_limits<double>::infinity(), 5, 0, 5));
    }

    void dirtyRectangleIsWhatChanged()
    {
        Surface s = Blank(100, 100);
        s.TakeDirty();
        s.Line(10, 20, 30, 25);
        QCOMPARE(s.TakeDirty(), QRect(QPoint(10, 20), QPoint(30, 25)));
        QVERIFY(s.TakeDirty().isNull());
        s.SetDrawWidth(4);
        s.PSet(0, 50);
        QCOMPARE(s.TakeDirty(), QRect(QPoint(0, 48), QPoint(1, 51)));
        s.Line(-50, -50, -10, -10);
        QVERIFY(s.TakeDirty().isEmpty());
    }

    void pictureSitsTopLeftUnscaled()
    {
        Surface s = Blank(6, 4);
        s.Line(0, 0, 5, 3, std::nullopt, Surface::LineKind::FilledBox);
        s.SetPicture(ascii::Image({"rg", "by"}));
        COMPARE_ASCII(s.Image(), (QStringList{"rg....", "by....", "......", "......"}));
        s.SetPicture(ascii::Image({"rgbyrgby", "byrgbyrg", "rrrrrrrr", "gggggggg", "bbbbbbbb"}));
        COMPARE_ASCII(s.Image(), (QStringList{"rgbyrg", "byrgby", "rrrrrr", "gggggg"}));
        QCOMPARE(s.Image().size(), QSize(6, 4));
    }

    void resizeKeepsPixelsPastTheEdge()
    {
        Surface s = Blank(6, 4);
        s.Line(0, 3, 5, 3, RGB(255, 0, 0));
        s.Resize(QSize(3, 2));
        QCOMPARE(s.Image().size(), QSize(3, 2));
        QCOMPARE(s.Point(1, 3), NoColour);
        s.Line(0, 0, 10, 0); // drawing stays inside the visible part
        s.Resize(QSize(8, 5));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     "###.....",
                                     "........",
                                     "........",
                                     "rrrrrr..",
                                     "........",
                                 }));
    }

    void growingAndShrinkingInStepsKeepsEveryPixel()
    {
        // Against a picture of the same drawing that never shrinks: any mix of steps, small
        // and large, shows the kept pixels and the background and nothing else.
        std::mt19937 random(7);
        Surface s = Blank(40, 30);
        QImage truth(1200, 900, QImage::Format_RGB32);
        truth.fill(qRgb(255, 255, 255));
        QSize size(40, 30);
        for (int step = 0; step < 400; ++step) {
            const int kind = int(random() % 8);
            if (kind < 5)
                size += QSize(1, int(random() % 2)); // a window dragged a pixel at a time
            else if (kind == 5)
                size = QSize(10 + int(random() % 1100), 10 + int(random() % 800));
            else
                size -= QSize(int(random() % 30), int(random() % 30));
            size = size.expandedTo(QSize(1, 1)).boundedTo(truth.size());
            QVERIFY(s.Resize(size));
            const int x = int(random() % uint(size.width())), y = int(random() % uint(size.height()));
            const QRgb c = qRgb(int(random() % 200), 0, int(step % 256));
            s.Line(x, y, x, y, FromQRgb(c));
            truth.setPixel(x, y, c);
            if (step % 20 == 0 || kind == 5)
                QCOMPARE(s.Image(), truth.copy(QRect(QPoint(), size)));
        }
        QVERIFY(s.Resize(truth.size()));
        QCOMPARE(s.Image(), truth);
        // The room to spare stays within half as much again of the largest size asked for.
        QVERIFY(s.Buffer().width() <= truth.width() * 3 / 2 + 16);
        QVERIFY(s.Buffer().height() <= truth.height() * 3 / 2 + 16);
    }

    // A window dragged larger grows its image where it lies: a copy of the image held elsewhere
    // while it grows, and an image an undo brings back, keep their pixels all the same.
    void growingInPlaceLeavesEveryHolderItsPixels()
    {
        Surface s = Blank(40, 30);
        s.Line(0, 0, 39, 29, RGB(255, 0, 0));
        const QImage drawn = s.Image().copy();
        QImage truth(400, 400, QImage::Format_RGB32);
        truth.fill(qRgb(255, 255, 255));
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                truth.setPixel(x, y, drawn.pixel(x, y));
        const auto dragTo = [&s](int width) {
            for (QSize size = s.Size(); size.width() < width;)
                QVERIFY(s.Resize(size += QSize(1, 1)));
        };
        dragTo(41);
        const QImage held = s.Buffer();
        QVERIFY(s.Resize(QSize(held.width() + 1, 42))); // past the room, while the copy is held
        dragTo(200);
        QCOMPARE(held.copy(0, 0, 40, 30), drawn);
        QCOMPARE(s.Image(), truth.copy(QRect(QPoint(), s.Size())));

        QVERIFY(UndoAPicture(s, false));
        dragTo(400);
        QCOMPARE(s.Image(), truth.copy(QRect(QPoint(), s.Size())));
    }

    void aJumpTakesWhatItAsksAStepTakesRoom_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("most");
        // The window's design size, then its first size: the canvas's start.
        QTest::addRow("jump") << QSize(233, 300) << QSize(640, 480) << QSize(640, 480) << QSize(640, 480);
        // A window dragged larger is soon dragged further, on either side: both get room.
        QTest::addRow("a pixel wider") << QSize(640, 480) << QSize(641, 480) << QSize(900, 700)
                                       << QSize(962, 720);
        QTest::addRow("a pixel taller") << QSize(640, 480) << QSize(640, 481) << QSize(900, 700)
                                        << QSize(960, 722);
        QTest::addRow("a pixel taller and narrower") << QSize(640, 480) << QSize(600, 481)
                                                     << QSize(880, 700) << QSize(900, 722);
        // Past half as much again on one side is a new size, on both.
        QTest::addRow("a jump wider, a pixel taller") << QSize(640, 480) << QSize(1000, 481)
                                                      << QSize(1000, 481) << QSize(1000, 481);
    }
    void aJumpTakesWhatItAsksAStepTakesRoom()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QSize, least);
        QFETCH(QSize, most);
        Surface s = Blank(1, 1);
        QVERIFY(s.Resize(from));
        QCOMPARE(s.Buffer().size(), from);
        QVERIFY(s.Resize(to));
        const QSize buffer = s.Buffer().size();
        QVERIFY2(buffer.width() >= least.width() && buffer.height() >= least.height()
                     && buffer.width() <= most.width() && buffer.height() <= most.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(buffer.width()).arg(buffer.height())));
    }

    // A new surface lays its pixels down only when they are first read or drawn, and whatever
    // comes first finds the background everywhere, in the pixels a growth added too.
    void firstTouchFindsTheBackground_data()
    {
        QTest::addColumn<Touch>("touch");
        QTest::addColumn<QStringList>("expected");
        const QStringList white{"......", "......", "......", "......"};
        QTest::addRow("a read") << Touch([](Surface& s) { QCOMPARE(s.Point(5, 3), White); }) << white;
        QTest::addRow("a segment") << Touch([](Surface& s) { s.Line(0, 3, 2, 3); })
                                   << QStringList{"......", "......", "......", "###..."};
        QTest::addRow("dots") << Touch([](Surface& s) { s.PSet(4, 1); })
                              << QStringList{"......", "....#.", "......", "......"};
        QTest::addRow("a box") << Touch([](Surface& s) {
            s.Line(1, 0, 4, 2, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        }) << QStringList{".bbbb.", ".bbbb.", ".bbbb.", "......"};
        QTest::addRow("a fill") << Touch([](Surface& s) {
            s.SetFillStyle(Surface::Solid);
            s.SetFillColor(RGB(255, 0, 0));
            QVERIFY(s.ExtFloodFill(5, 3, White));
        }) << QStringList{"rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr"};
        QTest::addRow("shrunk and grown again") << Touch([](Surface& s) {
            QVERIFY(s.Resize(QSize(2, 1)));
            QVERIFY(s.Resize(QSize(6, 4)));
        }) << white;
        QTest::addRow("a picture, undone") << Touch([](Surface& s) { QVERIFY(UndoAPicture(s, false)); }) << white;
        QTest::addRow("a picture painted over")
            << Touch([](Surface& s) { QVERIFY(s.PaintPicture(ascii::Image({"rg", "by"}))); })
            << QStringList{"rg....", "by....", "......", "......"};
        QTest::addRow("a picture painted over, undone")
            << Touch([](Surface& s) { QVERIFY(UndoAPicture(s, true)); }) << white;
    }
    void firstTouchFindsTheBackground()
    {
        QFETCH(Touch, touch);
        QFETCH(QStringList, expected);
        Surface s = Blank(3, 2);
        QVERIFY(s.Resize(QSize(6, 4)));
        QVERIFY(s.Blank());
        touch(s);
        COMPARE_ASCII(s.Image(), expected);
    }

    // A box in one colour is its outline and its inside as the brush paints them, at every pen
    // width, corners either way round, clipped at the edge, and undone to what was there.
    void filledBoxIsOutlineAndInside_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("corners"); // left, top, right, bottom as given
        for (const int width : {1, 2, 5})
            for (const QRect corners : {QRect(QPoint(2, 3), QPoint(9, 7)), QRect(QPoint(9, 7), QPoint(2, 3)),
                                        QRect(QPoint(-3, 8), QPoint(4, 14)), QRect(QPoint(5, 5), QPoint(5, 5))})
                QTest::addRow("width %d, (%d, %d)-(%d, %d)", width, corners.left(), corners.top(),
                              corners.right(), corners.bottom())
                    << width << corners;
    }
    void filledBoxIsOutlineAndInside()
    {
        QFETCH(int, width);
        QFETCH(QRect, corners);
        const Colour blue = RGB(0, 0, 255);
        Surface filled = Blank(12, 10), outlined = Blank(12, 10);
        for (Surface* s : {&filled, &outlined}) {
            QVERIFY(s->PSet(6, 0)); // something the undo must keep
            s->TakeDirty();
            QVERIFY(s->SetDrawWidth(width));
        }
        Journal journal;
        filled.SetJournal(&journal);
        QVERIFY(filled.Line(corners.left(), corners.top(), corners.right(), corners.bottom(), blue,
                            Surface::LineKind::FilledBox));
        outlined.SetFillStyle(Surface::Solid);
        outlined.SetFillColor(blue);
        QVERIFY(outlined.Line(corners.left(), corners.top(), corners.right(), corners.bottom(), blue,
                              Surface::LineKind::Box));
        QCOMPARE(filled.Image(), outlined.Image());
        QCOMPARE(filled.TakeDirty(), outlined.TakeDirty());
        Changes step = journal.TakeStep(filled.Buffer());
        QVERIFY(filled.Revert(step));
        filled.SetJournal(nullptr);
        COMPARE_ASCII(filled.Image(), QStringList({"......#.....", "............", "............",
                                                    "............", "............", "............",
                                                    "............", "............", "............",
                                                    "............"}));
    }

    void twipsScale()
    {
        Surface s(QSize(4, 4), White, 15.0);
        s.Line(15, 15, 45, 45, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        // Pixel 1's centre is at 15 twips; it reaches from 7.5 to 22.5.
        QCOMPARE(s.Point(7, 7), White);
        QCOMPARE(s.Point(8, 8), RGB(0, 0, 255));
        QCOMPARE(s.Point(52, 52), RGB(0, 0, 255));
        QCOMPARE(s.Point(60, 60), NoColour);
    }
};

QTEST_APPLESS_MAIN(TestSurface)
#include "tst_surface.moc"
