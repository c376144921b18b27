#include "FormFixture.h"
#include "ZoomScreen.h"
#include "view/Outline.h"

#include <QBackingStore>
#include <QCursor>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// Records the paint events a widget gets.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

// What the window's backing store holds of the canvas, in device pixels: what the screen shows.
QImage Screen(const FormFixture& f)
{
    QPaintDevice* device = f.form->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return {};
    const qreal ratio = f.form->devicePixelRatioF();
    const QRect canvas(f.canvas().mapTo(f.form.get(), QPoint()), f.canvas().size());
    QImage shown = static_cast<const QImage*>(device)
                       ->copy(QRectF(QPointF(canvas.topLeft()) * ratio, QSizeF(canvas.size()) * ratio)
                                  .toRect())
                       .convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    return shown;
}

// The canvas as a full repaint shows it: the whole image, then each one-row span of the
// visible overlays' outlines filled in its colour, the shape over the line.
QImage FullPaint(const FormFixture& f)
{
    const qreal ratio = f.form->devicePixelRatioF();
    QImage full((QSizeF(f.canvas().size()) * ratio).toSize(), QImage::Format_RGB32);
    full.setDevicePixelRatio(ratio);
    QPainter painter(&full);
    painter.drawImage(QPoint(0, 0), f.surface().Buffer());
    zoomscreen::PaintOverlays(painter, f, f.canvas().rect());
    painter.end();
    full.setDevicePixelRatio(1);
    return full;
}

// Empty when the screen shows what a full repaint shows, else the first device pixel that differs.
QString ScreenMismatch(const FormFixture& f)
{
    const QImage shown = Screen(f), full = FullPaint(f);
    if (shown.size() != full.size())
        return QStringLiteral("the screen shows %1x%2 device pixels of the canvas, not %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(full.width()).arg(full.height());
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (shown.pixel(x, y) != full.pixel(x, y))
                return QStringLiteral("device pixel (%1, %2) shows %3, a full repaint %4")
                    .arg(x).arg(y).arg(shown.pixel(x, y), 6, 16).arg(full.pixel(x, y), 6, 16);
    return {};
}

qint64 AreaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

// The longest the canvas may wait before it repaints: one frame of its screen.
int FrameMs(const FormFixture& f)
{
    const qreal hertz = f.canvas().screen()->refreshRate();
    return int(std::ceil(1000 / (hertz >= 1 ? hertz : 60.0)));
}

struct Step {
    QPointF at;
    std::int16_t shift = 0;
    Tools::Code choose = Tools::None; // a tool chosen before the move, while the button is held
};

} // namespace

Q_DECLARE_METATYPE(Step)

class TestRepaint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("device pixel ratio %g", FormFixture().form->devicePixelRatioF()); }

    // After every frame the screen shows what a full repaint shows: the changes reached it all,
    // and the overlays' pixels are where and in the colour they always were.
    void screenShowsWhatAFullRepaintShows_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<bool>("erasedFirst");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("zoom");
        // Out and back, across the anchor, past the canvas's edges and back in, Shift on the way.
        const auto wander = [](QPointF anchor) {
            QList<Step> steps;
            const QList<QPointF> points{{60, 40},  {230, 150}, {420, 330}, {600, 460},
                                        {700, 520}, {630, 470}, {300, 200}, {-40, -30},
                                        {15, 250}, {350, 10},  {351, 11},  {520, 400}};
            for (int i = 0; i < int(points.size()); ++i)
                steps << Step{anchor + points[i] - QPointF(60, 40), std::int16_t(i % 3 == 2)};
            return steps;
        };
        for (const auto& [tool, name] : QList<std::pair<Tools::Code, const char*>>{
                 {Tools::Draw, "draw"}, {Tools::Line, "line"}, {Tools::Square, "square"},
                 {Tools::Oval, "oval"}, {Tools::Rounded, "rounded"}})
            QTest::addRow("%s", name) << tool << false << wander({60, 40}) << 1;
        QList<Step> both = wander({60, 40});
        both[5].choose = Tools::Oval;
        QTest::addRow("a line left showing under an oval") << Tools::Line << false << both << 1;
        QTest::addRow("a shape in the eraser's colour") << Tools::Square << true << wander({100, 90}) << 1;
        // Zoomed, the outlines leave the view and come back across it.
        QTest::addRow("draw, 3x") << Tools::Draw << false << wander({60, 40}) << 3;
        QTest::addRow("line, 4x") << Tools::Line << false << wander({60, 40}) << 4;
        QTest::addRow("oval, 12x") << Tools::Oval << false << wander({60, 40}) << 12;
        QTest::addRow("rounded, 2x") << Tools::Rounded << false << wander({200, 150}) << 2;
        QTest::addRow("a line under an oval, 8x") << Tools::Line << false << both << 8;
    }
    void screenShowsWhatAFullRepaintShows()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(bool, erasedFirst);
        QFETCH(QList<Step>, steps);
        QFETCH(int, zoom);
        FormFixture f;
        QCursor::setPos(f.form->mapToGlobal(steps[0].at.toPoint()));
        while (f.form->Zoom() < zoom)
            f.form->ZoomKey(1);
        const auto mismatch = [&f] { return f.form->Zoom() == 1 ? ScreenMismatch(f) : zoomscreen::Mismatch(f); };
        if (erasedFirst) {
            // Erasing in red leaves the shape's outline red.
            f.form->Picture2_MouseDown(1, 0, 100, 180 * 6 + 90);
            f.Choose(Tools::Erase);
            f.Drag({{300, 300}, {310, 305}});
            f.canvas().FlushFrame();
        }
        f.Choose(tool);
        f.form->pt_Click(3);
        f.form->Picture1_MouseDown(1, 0, float(steps[0].at.x()), float(steps[0].at.y()));
        for (int i = 1; i < int(steps.size()); ++i) {
            if (steps[i].choose != Tools::None)
                f.Choose(steps[i].choose);
            f.form->Picture1_MouseMove(1, steps[i].shift, float(steps[i].at.x()),
                                       float(steps[i].at.y()));
            f.canvas().FlushFrame();
            const QString m = mismatch();
            QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("after move %1: %2").arg(i).arg(m)));
        }
        f.form->Picture1_MouseUp(1, 0, 0, 0);
        f.canvas().FlushFrame();
        const QString m = mismatch();
        QVERIFY2(m.isEmpty(), qPrintable("after the release: " + m));
    }

    // A canvas nothing was drawn on yet shows its background, where the window first showed it
    // and where it grew since; at a whole device pixel ratio it does so without laying its
    // pixels down.
    void aBlankCanvasShowsItsBackgroundWithoutItsPixels()
    {
        FormFixture f;
        const qreal ratio = f.form->devicePixelRatioF();
        const bool whole = ratio == std::floor(ratio);
        QVERIFY(!whole || f.surface().Blank());
        f.form->resize(f.form->size() + QSize(60, 25));
        f.canvas().FlushFrame();
        QCOMPARE(f.canvas().size(), QSize(700, 505));
        QVERIFY(!whole || f.surface().Blank());
        const QString m = ScreenMismatch(f); // a full repaint lays the pixels down
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // A move of a large preview repaints little more than the pixels its outline changes.
    void previewRepaintsAboutItsOutline_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<double>("maxShareOfBounds");
        QTest::addRow("line") << Tools::Line << 0.05;
        QTest::addRow("square") << Tools::Square << 0.03;
        QTest::addRow("oval") << Tools::Oval << 0.30;
        QTest::addRow("rounded") << Tools::Rounded << 0.20;
    }
    void previewRepaintsAboutItsOutline()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(double, maxShareOfBounds);
        FormFixture f;
        f.Choose(tool);
        f.form->Picture1_MouseDown(1, 0, 20, 20);
        f.form->Picture1_MouseMove(1, 0, 600, 440);
        f.canvas().FlushFrame();
        PaintLog log(&f.canvas());
        f.form->Picture1_MouseMove(1, 0, 604, 443);
        f.canvas().FlushFrame();
        QVERIFY(!log.painted.isEmpty());
        const QRect bounds(QPoint(20, 20), QPoint(604, 443));
        qInfo("%d rectangles, %.1f%% of the bounds", int(log.painted.rectCount()),
              100.0 * double(AreaOf(log.painted)) / double(AreaOf(bounds)));
        QVERIFY(double(AreaOf(log.painted)) <= maxShareOfBounds * double(AreaOf(bounds)));
        QCOMPARE(log.painted - bounds, QRegion());
    }

    // Where the old and the new outline share pixels, nothing is repainted.
    void sharedPixelsAreNotRepainted_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("untouched");
        QTest::addRow("a line growing along itself") << Tools::Line << QPointF(220, 120) << QPointF(420, 220)
                                                     << QRect(QPoint(0, 0), QPoint(200, 110));
        QTest::addRow("a box growing right and down") << Tools::Square << QPointF(600, 440) << QPointF(603, 442)
                                                      << QRect(QPoint(0, 0), QPoint(500, 300));
    }
    void sharedPixelsAreNotRepainted()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRect, untouched);
        FormFixture f;
        f.Choose(tool);
        f.form->Picture1_MouseDown(1, 0, 20, 20);
        f.form->Picture1_MouseMove(1, 0, float(from.x()), float(from.y()));
        f.canvas().FlushFrame();
        PaintLog log(&f.canvas());
        f.form->Picture1_MouseMove(1, 0, float(to.x()), float(to.y()));
        f.canvas().FlushFrame();
        QVERIFY(!log.painted.isEmpty());
        QCOMPARE(log.painted & untouched, QRegion());
    }

    // A move after an idle spell is painted at once, with no wait for a frame.
    void aMoveAfterAnIdleSpellIsPaintedAtOnce()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        QTest::qWait(5 * FrameMs(f));
        PaintLog log(&f.canvas());
        f.form->Picture1_MouseMove(1, 0, 110, 104);
        QCoreApplication::processEvents();
        QCOMPARE(log.paints, 1);
        QCOMPARE(log.painted, QRegion(QRect(QPoint(100, 100), QPoint(110, 104))));
    }

    // A move that changes no pixel paints nothing, and holds back none that follows it.
    void aChangeThatMovesNoPixelStartsNoFrame()
    {
        FormFixture f;
        f.Choose(Tools::Square);
        f.form->Picture1_MouseDown(1, 0, 20, 20);
        f.form->Picture1_MouseMove(1, 0, 100.2f, 80);
        QTest::qWait(5 * FrameMs(f));
        PaintLog log(&f.canvas());
        f.form->Picture1_MouseMove(1, 0, 100.3f, 80);
        QCoreApplication::processEvents();
        QCOMPARE(log.paints, 0);
        f.form->Picture1_MouseMove(1, 0, 140, 90);
        QCoreApplication::processEvents();
        QCOMPARE(log.paints, 1);
    }

    // Moves faster than the screen are each drawn into the image, painted at most once a frame,
    // and all of them reach the screen within a frame of the last.
    void aFastStrokeIsPaintedOnceAFrame_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addRow("draw") << Tools::Draw;
        QTest::addRow("oval") << Tools::Oval;
    }
    void aFastStrokeIsPaintedOnceAFrame()
    {
        QFETCH(Tools::Code, tool);
        FormFixture f;
        f.Choose(tool);
        f.form->pt_Click(2);
        QTest::qWait(5 * FrameMs(f));
        Surface expected(QSize(640, 480));
        expected.SetDrawWidth(2);
        PaintLog log(&f.canvas());
        QElapsedTimer elapsed;
        elapsed.start();
        QPointF last(30, 30);
        f.form->Picture1_MouseDown(1, 0, float(last.x()), float(last.y()));
        for (int i = 1; i <= 400; ++i) {
            // A zigzag, so that a move dropped or merged would leave a corner out.
            const QPointF next(30 + i * 1.4, 30 + (i % 2) * 9 + i * 0.9);
            f.form->Picture1_MouseMove(1, 0, float(next.x()), float(next.y()));
            QCoreApplication::processEvents();
            expected.Line(last.x(), last.y(), next.x(), next.y());
            last = next;
        }
        const qint64 ms = elapsed.elapsed();
        qInfo("%d paints in %lld ms", log.paints, ms);
        QVERIFY(log.paints <= ms / FrameMs(f) + 2);
        if (tool == Tools::Draw)
            QCOMPARE(f.surface().Image(), expected.Image());
        // Nothing waits for ever: what the last frame held back comes without being asked.
        QString m;
        QVERIFY2(QTest::qWaitFor([&] { return (m = ScreenMismatch(f)).isEmpty(); }, 1000),
                 qPrintable(m));
    }

    // Qt may repaint part of the canvas within a frame, for a child over it or an exposure, with
    // the overlay as it is then: by the frame's end that part shows the overlay as it ends.
    void aPaintWithinAFrameLeavesNoOutlineBehind_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addRow("line") << Tools::Line;
        QTest::addRow("oval") << Tools::Oval;
    }
    void aPaintWithinAFrameLeavesNoOutlineBehind()
    {
        QFETCH(Tools::Code, tool);
        FormFixture f;
        f.Choose(tool);
        f.form->Picture1_MouseDown(1, 0, 20, 20);
        f.form->Picture1_MouseMove(1, 0, 100, 60);
        f.canvas().FlushFrame();
        // Within the frame that flush began, held back, yet painted by Qt all the same...
        f.form->Picture1_MouseMove(1, 0, 100, 100);
        f.canvas().repaint();
        // ...then moved on before the frame ends.
        f.form->Picture1_MouseMove(1, 0, 100, 140);
        f.canvas().FlushFrame();
        const QString m = ScreenMismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }
};

QTEST_MAIN(TestRepaint)
#include "tst_repaint.moc"
