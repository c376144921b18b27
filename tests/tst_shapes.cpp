#include "Ascii.h"
#include "FormFixture.h"

#include <QPaintEvent>

namespace {

QImage White640() { return Surface(QSize(640, 480)).Image(); }

// Records the region of every paint event a widget gets.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

constexpr Tools::Code ShapeTools[] = {Tools::Line, Tools::Square, Tools::Oval, Tools::Rounded};

void EachShapeToolWithAndWithoutShift()
{
    QTest::addColumn<Tools::Code>("tool");
    QTest::addColumn<int>("shift");
    for (Tools::Code tool : ShapeTools)
        for (int shift : {0, 1})
            QTest::addRow("%s%s", ToolName(tool).constData(), shift ? ", shift" : "") << tool << shift;
}

} // namespace

class TestShapes : public QObject {
    Q_OBJECT

private slots:
    // Dragged from any corner to the opposite one, a figure comes out the same.
    void anyDirection_data() { EachShapeToolWithAndWithoutShift(); }
    void anyDirection()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(int, shift);
        const QPoint a(40, 60), b(170, 130), c(40, 130), d(170, 60);
        using Drags = QList<std::pair<QPoint, QPoint>>;
        // A shape spans the same box from all four corners; a line is the same either way along
        // each diagonal.
        const QList<Drags> alike = tool == Tools::Line
                                       ? QList<Drags>{{{a, b}, {b, a}}, {{c, d}, {d, c}}}
                                       : QList<Drags>{{{a, b}, {b, a}, {c, d}, {d, c}}};
        for (const Drags& drags : alike) {
            QImage first;
            for (const auto& [from, to] : drags) {
                FormFixture f;
                f.Choose(tool);
                f.form->pt_Click(3);
                f.Drag({from, (from + to) / 2, to}, 1, std::int16_t(shift));
                const QImage drawn = f.surface().Image();
                QVERIFY(drawn != White640());
                if (first.isNull())
                    first = drawn;
                else
                    QCOMPARE(drawn, first);
            }
        }
    }

    void previewNeverTouchesTheImage()
    {
        for (Tools::Code tool : ShapeTools) {
            FormFixture f;
            f.Choose(tool);
            f.form->Picture1_MouseDown(1, 0, 20, 20);
            for (int i = 1; i <= 5; ++i)
                f.form->Picture1_MouseMove(1, i % 2, 20.0f + 30 * i, 20.0f + 17 * i);
            QCOMPARE(f.surface().Image(), White640());
            QVERIFY(f.canvas().onfly.Visible || f.canvas().onfly2.Visible);
            // ...yet the window shows it.
            const QImage shown = f.canvas().grab().toImage();
            QVERIFY(shown != White640().convertToFormat(shown.format()));
        }
    }

    void previewShowsWhatTheCommitDraws_data() { EachShapeToolWithAndWithoutShift(); }
    void previewShowsWhatTheCommitDraws()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(int, shift);
        FormFixture f;
        f.Choose(tool);
        f.form->Picture1_MouseDown(1, 0, 33, 41);
        f.form->Picture1_MouseMove(1, std::int16_t(shift), 150, 96);
        const QImage preview = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        f.form->Picture1_MouseUp(1, std::int16_t(shift), 150, 96);
        QCOMPARE(f.surface().Image(), preview);
    }

    void modifierAtReleaseDecides()
    {
        // A circle previewed, no modifier at release: the ellipse is drawn.
        FormFixture ellipse;
        ellipse.Choose(Tools::Oval);
        ellipse.Drag({{0, 10}, {100, 70}}, 1, 1, 0);
        Surface expected(QSize(640, 480));
        expected.Arc(0, 10, 100, 70);
        QCOMPARE(ellipse.surface().Image(), expected.Image());
        // An ellipse previewed, Shift at release: the circle of radius 30 round (50, 40).
        FormFixture circle;
        circle.Choose(Tools::Oval);
        circle.Drag({{0, 10}, {100, 70}}, 1, 0, 1);
        Surface round(QSize(640, 480));
        round.Circle(50, 40, 30);
        QCOMPARE(circle.surface().Image(), round.Image());
    }

    void figuresFromTheirBounds_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QRect>("box"); // l, t, r, b as left, top, right, bottom
        QTest::addColumn<QSize>("corner");
        QTest::addRow("square, plain: the rectangle") << Tools::Square << 0 << QRect(QPoint(10, 20), QPoint(110, 70)) << QSize();
        QTest::addRow("square, shift: centred") << Tools::Square << 1 << QRect(QPoint(35, 20), QPoint(85, 70)) << QSize();
        QTest::addRow("rounded, plain: corners 25 x 12") << Tools::Rounded << 0 << QRect(QPoint(10, 20), QPoint(110, 70)) << QSize(25, 12);
        QTest::addRow("rounded, shift: centred 50, corners 12") << Tools::Rounded << 1 << QRect(QPoint(35, 20), QPoint(85, 70)) << QSize(12, 12);
    }
    void figuresFromTheirBounds()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(int, shift);
        QFETCH(QRect, box);
        QFETCH(QSize, corner);
        FormFixture f;
        f.Choose(tool);
        f.Drag({{10, 20}, {60, 40}, {110, 70}}, 1, std::int16_t(shift));
        Surface expected(QSize(640, 480));
        if (corner.isValid())
            expected.RoundRect(box.left(), box.top(), box.right(), box.bottom(), corner.width(), corner.height());
        else
            expected.Line(box.left(), box.top(), box.right(), box.bottom(), std::nullopt, Surface::LineKind::Box);
        QCOMPARE(f.surface().Image(), expected.Image());
        QCOMPARE(f.state().anchorX, std::int16_t(0));
        QCOMPARE(f.state().anchorY, std::int16_t(0));
    }

    void lineIsDrawnInTheDrawingColourAndWidth()
    {
        FormFixture f;
        f.Choose(Tools::Line);
        f.form->Picture2_MouseDown(1, 0, 100, 180 * 6 + 90); // bright red
        f.form->pt_Click(5);
        f.form->Picture1_MouseDown(1, 0, 10, 10);
        f.form->Picture1_MouseMove(1, 0, 200, 10);
        // The preview is a one-pixel line in the overlay's own colour.
        const QImage shown = f.canvas().grab().toImage();
        QCOMPARE(shown.pixel(100, 10), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(100, 11), qRgb(255, 255, 255));
        f.form->Picture1_MouseUp(1, 0, 200, 10);
        Surface expected(QSize(640, 480));
        expected.SetDrawWidth(5);
        expected.Line(10, 10, 200, 10, QBColor(12));
        QCOMPARE(f.surface().Image(), expected.Image());
        QVERIFY(!f.canvas().onfly2.Visible);
    }

    void shapeOutlineTakesTheLastEraseColour()
    {
        FormFixture f;
        f.form->Picture2_MouseDown(1, 0, 100, 180 * 6 + 90); // bright red
        f.Choose(Tools::Erase);
        f.Drag({{300, 300}, {301, 300}});
        f.Choose(Tools::Square);
        f.form->Picture1_MouseDown(1, 0, 10, 10);
        f.form->Picture1_MouseMove(1, 0, 60, 50);
        QCOMPARE(f.canvas().grab().toImage().pixel(30, 10), qRgb(255, 0, 0));
    }

    void releaseWithoutAMoveDrawsNothing_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        for (Tools::Code tool : ShapeTools)
            QTest::addRow("%s", ToolName(tool).constData()) << tool;
    }
    void releaseWithoutAMoveDrawsNothing()
    {
        QFETCH(Tools::Code, tool);
        FormFixture f;
        f.Choose(tool);
        f.Drag({{10, 10}, {100, 80}});
        const QImage once = f.surface().Image().copy();
        f.Drag({{300, 300}});                     // a click
        f.Drag({{50, 50}, {200, 200}}, 2);        // a right-button drag
        f.Drag({{60, 60}, {210, 190}}, 3);        // two buttons
        QCOMPARE(f.surface().Image(), once);
        QVERIFY(!f.canvas().onfly.Visible && !f.canvas().onfly2.Visible);
        QCOMPARE(f.state().anchorX, std::int16_t(0));
        QCOMPARE(f.state().anchorY, std::int16_t(0));
    }

    void firstMoveTakesTheAnchorWhenThereIsNone()
    {
        FormFixture f;
        f.Choose(Tools::Square);
        f.form->Picture1_MouseMove(1, 0, 30, 40); // press not seen: the tool choice cleared it
        f.form->Picture1_MouseMove(1, 0, 90, 80);
        f.form->Picture1_MouseUp(1, 0, 90, 80);
        Surface expected(QSize(640, 480));
        expected.Line(30, 40, 90, 80, std::nullopt, Surface::LineKind::Box);
        QCOMPARE(f.surface().Image(), expected.Image());
    }

    void movingTheOverlayRepaintsOnlyItsBounds()
    {
        FormFixture f;
        f.Choose(Tools::Oval);
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        f.form->Picture1_MouseMove(1, 0, 150, 140);
        f.canvas().FlushFrame();
        PaintLog log(&f.canvas());
        f.form->Picture1_MouseMove(1, 0, 160, 150);
        f.canvas().FlushFrame();
        const QRegion allowed = QRegion(QRect(QPoint(100, 100), QPoint(150, 140)))
                                + QRect(QPoint(100, 100), QPoint(160, 150));
        QVERIFY(!log.painted.isEmpty());
        QCOMPARE(log.painted - allowed, QRegion());
        // A Draw move repaints only its segment.
        f.form->Picture1_MouseUp(1, 0, 160, 150);
        f.canvas().FlushFrame();
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 300, 300);
        log.painted = QRegion();
        f.form->Picture1_MouseMove(1, 0, 305, 302);
        f.canvas().FlushFrame();
        QCOMPARE(log.painted, QRegion(QRect(QPoint(300, 300), QPoint(305, 302))));
    }

    void fill_data()
    {
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("expected");
        const QStringList start{"..........", ".####.....", ".#..#.....", ".####.....", ".........."};
        QTest::addRow("inside an outline") << QPointF(2, 2) << 1
            << QStringList{"..........", ".####.....", ".#rr#.....", ".####.....", ".........."};
        QTest::addRow("outside it, right button") << QPointF(8, 4) << 2
            << QStringList{"rrrrrrrrrr", "r####rrrrr", "r#..#rrrrr", "r####rrrrr", "rrrrrrrrrr"};
        QTest::addRow("on the outline") << QPointF(1, 1) << 1
            << QStringList{"..........", ".rrrr.....", ".r..r.....", ".rrrr.....", ".........."};
        QTest::addRow("released outside the canvas") << QPointF(-5, 2) << 1 << start;
        QTest::addRow("released past the edge") << QPointF(10, 2) << 4 << start;
    }
    void fill()
    {
        QFETCH(QPointF, release);
        QFETCH(int, button);
        QFETCH(QStringList, expected);
        FormFixture f;
        f.form->resize(54 + 10, 305);
        QCOMPARE(f.surface().Size(), QSize(10, 305));
        f.surface().Line(1, 1, 4, 3, std::nullopt, Surface::LineKind::Box);
        f.form->Picture2_MouseDown(1, 0, 100, 180 * 6 + 90); // bright red
        f.Choose(Tools::Fill);
        f.form->Picture1_MouseDown(std::int16_t(button), 0, 2, 2);
        f.form->Picture1_MouseUp(std::int16_t(button), 0, float(release.x()), float(release.y()));
        COMPARE_ASCII(f.surface().Image(), expected);
        QCOMPARE(f.surface().FillStyle(), std::int16_t(Surface::Transparent));
    }

    void fillWholeBlankCanvasAndSameColour()
    {
        FormFixture f;
        f.Choose(Tools::Fill);
        f.Drag({{320, 240}});
        QCOMPARE(f.surface().Image().pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(f.surface().Image().pixel(639, 479), qRgb(0, 0, 0));
        const QImage black = f.surface().Image().copy();
        f.Drag({{10, 10}});
        QCOMPARE(f.surface().Image(), black);
    }

    void pickUpColour()
    {
        FormFixture f;
        f.surface().Line(0, 0, 99, 479, RGB(255, 0, 0), Surface::LineKind::FilledBox);
        f.surface().Line(100, 0, 199, 479, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        const Colour dialogStart = f.form->cd().Color;
        f.Choose(Tools::PickUpColour);
        f.form->Picture1_MouseDown(1, 0, 50, 50);
        f.form->Picture1_MouseMove(1, 0, 60, 50);
        QCOMPARE(f.surface().ForeColor(), RGB(255, 0, 0));
        f.form->Picture1_MouseMove(1, 0, 150, 50);
        QCOMPARE(f.surface().ForeColor(), RGB(0, 0, 255));
        f.form->Picture1_MouseMove(1, 0, -40, 50);   // out of the canvas
        f.form->Picture1_MouseMove(1, 0, 150, 900);
        f.form->Picture1_MouseUp(1, 0, 150, 900);
        QCOMPARE(f.surface().ForeColor(), RGB(0, 0, 255));
        QCOMPARE(f.form->ui().Shape1->FillColor(), RGB(0, 0, 255));
        QCOMPARE(f.form->cd().Color, dialogStart);
        // Only moves pick: a click elsewhere changes nothing.
        f.Drag({{50, 50}});
        QCOMPARE(f.surface().ForeColor(), RGB(0, 0, 255));
    }
};

QTEST_MAIN(TestShapes)
#include "tst_shapes.moc"
