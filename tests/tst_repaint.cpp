#include "FormFixture.h"
#include "view/Outline.h"

#include <QBackingStore>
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
    const QRect clip = f.canvas().rect();
    if (f.canvas().onfly2.Visible)
        for (const QRect& span : OutlineSpans(f.canvas().onfly2, clip))
            painter.fillRect(span, ToQColor(OverlayColour));
    if (f.canvas().onfly.Visible)
        for (const QRect& span : OutlineSpans(f.canvas().onfly, clip))
            painter.fillRect(span, ToQColor(f.canvas().onfly.BorderColor));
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
    int chooseButton = 0; // a tool chosen before the move, while the button is held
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
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<Step>>("steps");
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
        for (const auto& [button, name] : QList<std::pair<int, const char*>>{
                 {4, "draw"}, {11, "line"}, {12, "square"}, {13, "oval"}, {14, "rounded"}})
            QTest::addRow("%s", name) << button << wander({60, 40});
        QList<Step> both = wander({60, 40});
        both[5].chooseButton = 13;
        QTest::addRow("a line left showing under an oval") << 11 << both;
        QTest::addRow("a shape in the eraser's colour") << -12 << wander({100, 90});
    }
    void screenShowsWhatAFullRepaintShows()
    {
        QFETCH(int, button);
        QFETCH(QList<Step>, steps);
        FormFixture f;
        if (button < 0) {
            // Erasing in red leaves the shape's outline red.
            f.form->Picture2_MouseDown(1, 0, 100, 180 * 6 + 90);
            f.Choose(5);
            f.Drag({{300, 300}, {310, 305}});
            f.canvas().FlushFrame();
            button = -button;
        }
        f.Choose(button);
        f.form->pt_Click(3);
        f.form->Picture1_MouseDown(1, 0, float(steps[0].at.x()), float(steps[0].at.y()));
        for (int i = 1; i < int(steps.size()); ++i) {
            if (steps[i].chooseButton)
                f.Choose(steps[i].chooseButton);
            f.form->Picture1_MouseMove(1, steps[i].shift, float(steps[i].at.x()),
                                       float(steps[i].at.y()));
            f.canvas().FlushFrame();
            const QString m = ScreenMismatch(f);
            QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("after move %1: %2").arg(i).arg(m)));
        }
        f.form->Picture1_MouseUp(1, 0, 0, 0);
        f.canvas().FlushFrame();
        const QString m = ScreenMismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable("after the release: " + m));
    }

    // A move of a large preview repaints little more than the pixels its outline changes.
    void previewRepaintsAboutItsOutline_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("maxShareOfBounds");
        QTest::addRow("line") << 11 << 0.05;
        QTest::addRow("square") << 12 << 0.03;
        QTest::addRow("oval") << 13 << 0.30;
        QTest::addRow("rounded") << 14 << 0.20;
    }
    void previewRepaintsAboutItsOutline()
    {
        QFETCH(int, button);
        QFETCH(double, maxShareOfBounds);
        FormFixture f;
        f.Choose(button);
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
        QTest::addColumn<int>("button");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("untouched");
        QTest::addRow("a line growing along itself") << 11 << QPointF(220, 120) << QPointF(420, 220)
                                                     << QRect(QPoint(0, 0), QPoint(200, 110));
        QTest::addRow("a box growing right and down") << 12 << QPointF(600, 440) << QPointF(603, 442)
                                                      << QRect(QPoint(0, 0), QPoint(500, 300));
    }
    void sharedPixelsAreNotRepainted()
    {
        QFETCH(int, button);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRect, untouched);
        FormFixture f;
        f.Choose(button);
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
        f.Choose(4);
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
        f.Choose(12);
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
        QTest::addColumn<int>("button");
        QTest::addRow("draw") << 4;
        QTest::addRow("oval") << 13;
    }
    void aFastStrokeIsPaintedOnceAFrame()
    {
        QFETCH(int, button);
        FormFixture f;
        f.Choose(button);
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
        if (button == 4)
            QCOMPARE(f.surface().Image(), expected.Image());
        // Nothing waits for ever: what the last frame held back comes without being asked.
        QString m;
        QVERIFY2(QTest::qWaitFor([&] { return (m = ScreenMismatch(f)).isEmpty(); }, 1000),
                 qPrintable(m));
    }
};

QTEST_MAIN(TestRepaint)
#include "tst_repaint.moc"
