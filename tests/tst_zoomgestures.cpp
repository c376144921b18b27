/*
 * Drives the drawing tools through real pointer events on a zoomed canvas and checks that the
 * result is the one drawn at 1:1. One test runs each gesture twice, on an unzoomed form and on a
 * zoomed and scrolled one, and compares the two surfaces. The other compares a stroke with a
 * picture written out as text, so an error shared by both ways of drawing would still show. In
 * both, the form must be zoomed and scrolled before device positions are worked out.
 */
#include "Ascii.h"
#include "ZoomFixture.h"
#include "ZoomScreen.h"

#include <QPainter>

using namespace zoomed;

namespace {

// The canvas a gesture starts from: white, and at `at` a small picture to erase, fill and pick.
constexpr QPoint At{300, 200};
// The frame of r is closed, so the fill begun at (5, 3) starts in an enclosed area. The pick-up
// path ends at (14, 3), inside the block of b.
const QStringList Start{
    "....................",
    "..rrrrrr............",
    "..r....r....bbbb....",
    "..r....r....bbbb....",
    "..rrrrrr....bbbb....",
    "....................",
    ".......y............",
    "......yyy...........",
    ".....yyyyy..........",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
};
QImage StartPicture()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter is a temporary: it ends with this statement, so painting is finished before the
    // picture is returned.
    QPainter(&picture).drawImage(At, ascii::Image(Start));
    return picture;
}

// One row's input, used alike by both runs. The path needs one to four points, since the unzoomed
// run spells out a call for each of those lengths.
struct Gesture {
    Tools::Code tool;
    int width;
    QList<QPoint> path; // from At
    bool shift;
};

} // namespace

// Lets a test column hold a Gesture; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Gesture)

class TestZoomGestures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("device pixel ratio %g", FormFixture().form->devicePixelRatioF()); }

    // A gesture over canvas pixels at 4 and 32 times, the pointer anywhere in their blocks,
    // draws what the same gesture over the same pixels draws at 1:1.
    void gesturesDrawAsAt1to1_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QPointF>("within");
        QTest::addColumn<Gesture>("gesture");
        const QList<std::pair<const char*, Gesture>> gestures{
            {"Draw", {Tools::Draw, 1, {{1, 1}, {8, 1}, {13, 7}, {2, 11}}, false}},
            {"Draw, wide", {Tools::Draw, 3, {{3, 3}, {12, 6}}, false}},
            {"Erase", {Tools::Erase, 1, {{4, 3}, {9, 4}}, false}},
            {"paint", {Tools::Paint, 2, {{1, 9}, {10, 3}, {16, 5}}, false}},
            {"Air brush", {Tools::AirBrush, 1, {{8, 6}, {9, 7}, {11, 7}}, false}},
            {"Line", {Tools::Line, 2, {{2, 10}, {9, 8}, {15, 2}}, false}},
            {"Square", {Tools::Square, 1, {{2, 2}, {9, 7}, {13, 10}}, false}},
            {"Square, shift", {Tools::Square, 1, {{2, 2}, {13, 9}}, true}},
            {"Oval", {Tools::Oval, 1, {{3, 1}, {14, 11}}, false}},
            {"Oval, shift", {Tools::Oval, 2, {{3, 1}, {14, 11}}, true}},
            {"Rounded", {Tools::Rounded, 1, {{1, 1}, {8, 9}, {16, 12}}, false}},
            {"Rounded, shift", {Tools::Rounded, 1, {{1, 1}, {16, 12}}, true}},
            {"Fill", {Tools::Fill, 1, {{5, 3}}, false}},
            {"Pick up colour", {Tools::PickUpColour, 1, {{1, 0}, {3, 2}, {14, 3}}, false}},
        };
        // Two levels, four places in the block and fourteen gestures make 112 rows, named like
        // "Draw, 4x, middle".
        for (const int level : {4, 32})
            for (const auto& [where, within] : QList<std::pair<const char*, QPointF>>{
                     {"first device pixel", {0, 0}}, {"middle", {0.5, 0.5}}, {"last device pixel", {1, 1}},
                     {"top right", {1, 0}}})
                for (const auto& [name, gesture] : gestures)
                    QTest::addRow("%s, %dx, %s", name, level, where) << level << QPointF(within) << gesture;
    }
    void gesturesDrawAsAt1to1()
    {
        QFETCH(int, level);
        QFETCH(QPointF, within);
        QFETCH(Gesture, gesture);
        const auto prepare = [&gesture](FormFixture& f, FixedRandom& random) {
            QVERIFY(f.form->document().StartWith(StartPicture()));
            f.form->UseRandomSource(random);
            f.Choose(gesture.tool);
            f.form->pt_Click(gesture.width);
        };
        // Each form gets its own source begun from this same sequence, so a tool that draws at
        // random gets the same numbers in both runs.
        const std::deque<float> sequence{0.1f, 0.93f, 0.48f, 0.27f, 0.71f, 0.05f, 0.66f};
        FormFixture plain;
        FixedRandom plainRandom(sequence);
        prepare(plain, plainRandom);
        QList<QPointF> path;
        for (const QPoint& p : gesture.path)
            path << QPointF(At + p);
        // The unzoomed run passes Shift as a number; the zoomed one sends it as a Qt modifier with
        // each pointer event.
        const std::int16_t shift = gesture.shift ? 1 : 0;
        if (path.size() == 1)
            plain.Drag({path[0]}, 1, shift);
        else if (path.size() == 2)
            plain.Drag({path[0], path[1]}, 1, shift);
        else if (path.size() == 3)
            plain.Drag({path[0], path[1], path[2]}, 1, shift);
        else
            plain.Drag({path[0], path[1], path[2], path[3]}, 1, shift);

        FormFixture f;
        FixedRandom random(sequence);
        prepare(f, random);
        // Zoom comes first because the scroll offset is in magnified pixels. At 4x it is (1187,
        // 791), so canvas pixel 300, which begins at 1200, shows at 13: three whole blocks and one
        // column of a cut one lie to its left.
        ZoomTo(f, level);
        // The gesture's corner 13 logical pixels in from the view's left edge, cutting a block.
        ScrollTo(f, At * level - QPoint(13, 9));
        const DevicePointer pointer(*f.form);
        const Qt::KeyboardModifiers modifiers = gesture.shift ? Qt::ShiftModifier : Qt::NoModifier;
        const auto device = [&](QPoint p) { return DeviceOf(f, At + p, within); };
        pointer.Press(device(gesture.path.first()), modifiers);
        // A path of one point, as for the fill, gives no moves here, just the press and the
        // release.
        for (const QPoint& p : gesture.path.mid(1))
            pointer.Move(device(p), modifiers);
        // The preview shows magnified the very pixels its commit draws at one pixel wide.
        const bool previewed = Tools::IsShape(gesture.tool) && gesture.width == 1 && !gesture.shift;
        QImage preview;
        if (previewed) {
            // The frame is flushed first so that the screen read next includes the last move.
            f.canvas().FlushFrame();
            const QString m = zoomscreen::Mismatch(f);
            QVERIFY2(m.isEmpty(), qPrintable("the preview: " + m));
            preview = zoomscreen::Screen(f);
        }
        // Releases where the pointer already is, so the gesture gains no new point.
        pointer.Release(device(gesture.path.last()), modifiers);
        QCOMPARE(f.surface().Image(), plain.surface().Image());
        // A picked colour need not show in the picture, so the drawing colour is compared too.
        QCOMPARE(f.surface().ForeColor(), plain.surface().ForeColor());
        if (previewed) {
            f.canvas().FlushFrame();
            // Committing must not change a single device pixel of what the preview showed.
            QVERIFY(zoomscreen::Screen(f) == preview);
        }
    }

    // A stroke's pixels, as the same path draws them at 1:1 and zoomed.
    void aStrokeZoomedLandsOnItsPixels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addRow("1:1, the handlers told the pixels") << 1;
        QTest::addRow("4x") << 4;
        QTest::addRow("32x") << 32;
    }
    void aStrokeZoomedLandsOnItsPixels()
    {
        QFETCH(int, level);
        FormFixture f;
        f.Choose(Tools::Draw);
        const QList<QPoint> path{{1, 1}, {8, 1}, {13, 7}, {2, 11}};
        if (level == 1) {
            f.Drag({path[0], path[1], path[2], path[3]});
        } else {
            ZoomTo(f, level);
            // The path lies near the canvas's top left corner, which zooming may have left out of
            // view.
            ScrollTo(f, QPoint(0, 0));
            const DevicePointer pointer(*f.form);
            pointer.Press(DeviceOf(f, path[0], {0.5, 0.5}));
            // Moves aim off the centre of the block, unlike the press and release, yet must land
            // on the same canvas pixels.
            for (const QPoint& p : path.mid(1))
                pointer.Move(DeviceOf(f, p, {0.9, 0.2}));
            pointer.Release(DeviceOf(f, path.last(), {0.5, 0.5}));
        }
        // Rows and columns count from 0: the stroke runs along row 1 to column 8, down to (13, 7),
        // then back to (2, 11).
        COMPARE_ASCII(f.surface().Image(), (QStringList{
                                               "................",
                                               ".########.......",
                                               ".........#......",
                                               "..........#.....",
                                               "..........#.....",
                                               "...........#....",
                                               "............#...",
                                               "............##..",
                                               ".........###....",
                                               ".......##.......",
                                               "....###.........",
                                               "..##............",
                                               "................",
                                           }));
    }
};

QTEST_MAIN(TestZoomGestures)
#include "tst_zoomgestures.moc"
