#include "FormFixture.h"

#include <QSignalSpy>

namespace {

// The pixels of the canvas that differ from white.
QList<QPoint> Inked(const Surface& s, QRect area = QRect())
{
    const QImage image = s.Image();
    if (area.isNull())
        area = image.rect();
    QList<QPoint> inked;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                inked << QPoint(x, y);
    return inked;
}

QRect BoundsOf(const QList<QPoint>& points)
{
    QRect r;
    for (const QPoint& p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

} // namespace

class TestFreehand : public QObject {
    Q_OBJECT

private slots:
    void strokesJoinSegmentByMove()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{10, 10}, {20, 10}, {20, 20}});
        Surface expected(QSize(640, 480));
        expected.Line(10, 10, 20, 10);
        expected.Line(20, 10, 20, 20);
        QCOMPARE(f.surface().Image(), expected.Image());
    }

    void onlyTheLeftButtonAloneDraws_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addRow("right") << 2;
        QTest::addRow("middle") << 4;
        QTest::addRow("left and right") << 3;
    }
    void onlyTheLeftButtonAloneDraws()
    {
        QFETCH(int, buttons);
        for (Tools::Code tool : {Tools::Draw, Tools::Erase, Tools::Fill, Tools::Paint, Tools::AirBrush}) {
            FormFixture f;
            f.surface().Line(0, 0, 639, 479, std::nullopt, Surface::LineKind::FilledBox);
            const QImage before = f.surface().Image().copy();
            f.Choose(tool);
            f.form->Picture1_MouseDown(1, 0, 50, 50);
            f.form->Picture1_MouseMove(std::int16_t(buttons), 0, 80, 90);
            f.form->Picture1_MouseMove(std::int16_t(buttons), 0, 120, 60);
            QCOMPARE(f.surface().Image(), before);
        }
    }

    void noToolDrawsNothingButMovesTheAnchor()
    {
        FormFixture f;
        f.Drag({{10, 10}, {200, 100}, {300, 20}});
        f.form->Picture1_MouseUp(2, 0, 5, 5);
        QVERIFY(Inked(f.surface()).isEmpty());
        QCOMPARE(f.state().anchorX, std::int16_t(10));
        QCOMPARE(f.state().anchorY, std::int16_t(10));
    }

    void anchorRoundsHalvesToEven_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("stored");
        QTest::addRow("12.5") << 12.5f << 12;
        QTest::addRow("13.5") << 13.5f << 14;
        QTest::addRow("-0.5") << -0.5f << 0;
        QTest::addRow("-1.5") << -1.5f << -2;
        QTest::addRow("12.4999") << 12.4999f << 12;
        QTest::addRow("32767.4") << 32767.4f << 32767;
    }
    void anchorRoundsHalvesToEven()
    {
        QFETCH(float, x);
        QFETCH(int, stored);
        FormFixture f(QString(), false);
        f.form->Picture1_MouseDown(2, 0, x, 7);
        QCOMPARE(int(f.state().anchorX), stored);
        QCOMPARE(int(f.state().anchorY), 7);
    }

    void widePenStroke()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.form->pt_Click(8);
        f.Drag({{100, 100}, {200, 100}});
        QCOMPARE(BoundsOf(Inked(f.surface(), QRect(150, 0, 1, 480))), QRect(150, 96, 1, 8));
    }

    void strokeLeavingTheCanvasComesBackThroughIt()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{600, 100}, {700, 100}, {700, 200}, {600, 200}});
        QCOMPARE(BoundsOf(Inked(f.surface())), QRect(QPoint(600, 100), QPoint(639, 200)));
        // Only the parts inside show: the vertical segment at x = 700 lies wholly outside.
        QCOMPARE(Inked(f.surface(), QRect(639, 100, 1, 101)), (QList<QPoint>{{639, 100}, {639, 200}}));
    }

    void eraserSquare_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("white");
        QTest::addRow("width 1") << 1 << QRect(QPoint(94, 94), QPoint(106, 106));
        QTest::addRow("width 3, with the pen's rim") << 3 << QRect(QPoint(81, 81), QPoint(119, 119));
    }
    void eraserSquare()
    {
        QFETCH(int, width);
        QFETCH(QRect, white);
        FormFixture f;
        f.surface().Line(0, 0, 639, 479, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        f.form->Picture2_MouseDown(1, 0, 330 * 0 + 100, 180 * 6 + 90); // bright red
        f.form->pt_Click(width);
        f.Choose(Tools::Erase);
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        f.form->Picture1_MouseMove(1, 0, 100, 100);
        QCOMPARE(BoundsOf(Inked(f.surface(), QRect(50, 50, 100, 100))),
                 QRect(50, 50, 100, 100)); // still blue around the square
        const QImage image = f.surface().Image();
        int whites = 0;
        for (int y = 50; y < 150; ++y)
            for (int x = 50; x < 150; ++x)
                whites += image.pixel(x, y) == qRgb(255, 255, 255);
        QCOMPARE(whites, white.width() * white.height());
        QCOMPARE(image.pixel(white.topLeft()), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(white.bottomRight()), qRgb(255, 255, 255));
        QCOMPARE(f.surface().ForeColor(), QBColor(12));
        QCOMPARE(f.canvas().onfly.BorderColor, QBColor(12));
    }

    void paintDoublesTheWidthForItsStrokeOnly()
    {
        FormFixture f;
        f.Choose(Tools::Paint);
        f.form->pt_Click(4);
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        for (int x = 110; x <= 200; x += 10) {
            f.form->Picture1_MouseMove(1, 0, float(x), 100);
            QCOMPARE(f.surface().DrawWidth(), std::int16_t(4));
        }
        QCOMPARE(BoundsOf(Inked(f.surface(), QRect(150, 0, 1, 480))), QRect(150, 96, 1, 8));
        QCOMPARE(f.state().anchorX, std::int16_t(200));
    }

    void borrowedSettingsComeBackWhenAStepFails()
    {
        FormFixture f;
        f.surface().SetDrawWidth(20000); // doubling overflows 16 bits; so does the eraser's 6w
        for (Tools::Code tool : {Tools::Erase, Tools::Paint, Tools::AirBrush}) {
            f.Choose(tool);
            f.form->Picture1_MouseDown(1, 0, 10, 10);
            f.form->Picture1_MouseMove(1, 0, 12, 12);
            QCOMPARE(f.surface().DrawWidth(), std::int16_t(20000));
            QCOMPARE(f.surface().ForeColor(), Black);
        }
        // Coordinates beyond 16 bits cannot be stored in the anchor; the stroke still draws.
        f.surface().SetDrawWidth(1);
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 5, 5);
        f.form->Picture1_MouseMove(1, 0, 1e6f, 5);
        QCOMPARE(f.surface().Point(639, 5), Black);
        QCOMPARE(f.state().anchorX, std::int16_t(5));
    }

    void airBrushDots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("width 1") << 1;
        QTest::addRow("width 3") << 3;
        QTest::addRow("width 8") << 8;
    }
    void airBrushDots()
    {
        QFETCH(int, width);
        FormFixture f;
        // A sequence that lands every dot on its own pixel and reaches both ends of the range.
        std::deque<float> values;
        const int n = 10 * width;
        for (int i = 0; i < n; ++i) {
            values.push_back(float(i) / float(n));
            values.push_back(float(n - 1 - i) / float(n) + 0.5f / float(20 * width));
        }
        values.back() = 1.0f - 1.0f / 16777216.0f;
        FixedRandom random(values);
        f.form->UseRandomSource(random);
        f.form->pt_Click(width);
        f.Choose(Tools::AirBrush);
        f.form->Picture1_MouseDown(1, 0, 200, 200);
        f.form->Picture1_MouseMove(1, 0, 200, 200);
        const QList<QPoint> dots = Inked(f.surface());
        QCOMPARE(dots.size(), n);
        const QRect spread(QPoint(200 - 10 * width, 200 - 10 * width),
                           QPoint(199 + 10 * width, 199 + 10 * width));
        QVERIFY(spread.contains(BoundsOf(dots)));
        QCOMPARE(BoundsOf(dots).left(), spread.left());
        QCOMPARE(BoundsOf(dots).bottom(), spread.bottom());
        QCOMPARE(f.surface().DrawWidth(), std::int16_t(width));
    }

    void largestRandomNumberStaysInRange()
    {
        const float r = 1.0f - 1.0f / 16777216.0f;
        for (int w = 1; w <= 8; ++w)
            QCOMPARE(int(std::floor(20.0f * (float(w) * r))) - 10 * w, 10 * w - 1);
        TimeSeededRandom random;
        random.SeedFromTimeOfDay();
        for (int i = 0; i < 100000; ++i) {
            const float v = random.Next();
            QVERIFY(v >= 0.0f && v < 1.0f);
        }
    }

    // Qt's events become the toolkit's (button, shift, X, Y).
    void eventTranslation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shift");
        const int press = QEvent::MouseButtonPress, move = QEvent::MouseMove;
        QTest::addRow("left press") << press << int(Qt::LeftButton) << int(Qt::LeftButton) << 0 << 1 << 0;
        QTest::addRow("right press, shift") << press << int(Qt::RightButton) << int(Qt::RightButton)
                                            << int(Qt::ShiftModifier) << 2 << 1;
        QTest::addRow("middle press, ctrl+alt") << press << int(Qt::MiddleButton) << int(Qt::MiddleButton)
                                                << int(Qt::ControlModifier | Qt::AltModifier) << 4 << 6;
        QTest::addRow("move, left and right") << move << int(Qt::NoButton)
                                              << int(Qt::LeftButton | Qt::RightButton) << 0 << 3 << 0;
        QTest::addRow("move, all three, all modifiers")
            << move << int(Qt::NoButton) << int(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)
            << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 7 << 7;
        QTest::addRow("move, none") << move << int(Qt::NoButton) << int(Qt::NoButton) << 0 << 0 << 0;
        QTest::addRow("release right") << int(QEvent::MouseButtonRelease) << int(Qt::RightButton)
                                       << int(Qt::NoButton) << 0 << 2 << 0;
    }
    void eventTranslation()
    {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QFETCH(int, shift);
        FormFixture f;
        const char* signal = type == QEvent::MouseButtonPress ? SIGNAL(MouseDown(std::int16_t, std::int16_t, float, float))
                             : type == QEvent::MouseMove      ? SIGNAL(MouseMove(std::int16_t, std::int16_t, float, float))
                                                              : SIGNAL(MouseUp(std::int16_t, std::int16_t, float, float));
        QSignalSpy spy(&f.canvas(), signal);
        QMouseEvent event(QEvent::Type(type), QPointF(12, -7), f.canvas().mapToGlobal(QPointF(12, -7)),
                          Qt::MouseButton(button), Qt::MouseButtons(buttons),
                          Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&f.canvas(), &event);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(int(spy[0][0].value<std::int16_t>()), code);
        QCOMPARE(int(spy[0][1].value<std::int16_t>()), shift);
        QCOMPARE(spy[0][2].toFloat(), 12.0f);
        QCOMPARE(spy[0][3].toFloat(), -7.0f);
    }

    void realMouseDragDrawsAndFollowsOutside()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        QWidget* canvas = &f.canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(600, 50));
        QTest::mouseMove(canvas, QPoint(620, 50));
        // Past the canvas's right edge: the moves keep coming to the canvas.
        QTest::mouseMove(canvas, QPoint(660, 50));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(660, 50));
        QCOMPARE(BoundsOf(Inked(f.surface())), QRect(QPoint(600, 50), QPoint(639, 50)));
        QCOMPARE(f.state().anchorX, std::int16_t(660));
    }
};

QTEST_MAIN(TestFreehand)
#include "tst_freehand.moc"
