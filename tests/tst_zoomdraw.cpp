#include "ZoomFixture.h"
#include "ZoomScreen.h"

#include "view/Zoom.h"

#include <optional>

using namespace zoomed;

namespace {

// A picture whose every pixel tells where it is: the low seven bits of x and y in red and
// green, the rest in blue. No channel reaches 128, so a grid pixel, whose top bits are
// flipped, still tells.
QRgb Code(int x, int y) { return qRgb(x & 0x7F, y & 0x7F, (x >> 7) | (y >> 7) << 3); }
QPoint Decode(QRgb c)
{
    if (qBlue(c) & 0x80)
        c ^= 0x808080;
    return QPoint(qRed(c) | (qBlue(c) & 7) << 7, qGreen(c) | (qBlue(c) >> 3 & 7) << 7);
}
QImage Coded(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, Code(x, y));
    return image;
}

} // namespace

class TestZoomDraw : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("device pixel ratio %g", FormFixture().form->devicePixelRatioF()); }

    // Over every device pixel along a row and a column, the pointer lands on the canvas pixel
    // the screen shows there, and the tools are told that pixel's centre.
    void pointerLandsOnThePixelShownUnderIt_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QPoint>("scrolled");
        for (const int level : ZoomLevels)
            QTest::addRow("%dx", level) << level << QPoint();
        QTest::addRow("3x, scrolled") << 3 << QPoint(37, 51);
        QTest::addRow("8x, scrolled") << 8 << QPoint(1001, 7);
        QTest::addRow("32x, scrolled") << 32 << QPoint(9333, 4129);
    }
    void pointerLandsOnThePixelShownUnderIt()
    {
        QFETCH(int, level);
        QFETCH(QPoint, scrolled);
        FormFixture f;
        QVERIFY(f.form->document().StartWith(Coded(QSize(640, 480))));
        ZoomTo(f, level);
        ScrollTo(f, scrolled);
        f.canvas().FlushFrame();
        const QImage shown = zoomscreen::Screen(f);
        std::optional<QPointF> told;
        connect(&f.canvas(), &Canvas::MouseMove, this,
                [&told](std::int16_t, std::int16_t, float X, float Y) { told = QPointF(X, Y); });
        const DevicePointer pointer(*f.form);
        // Qt finds the widget under the pointer from its position rounded to logical pixels, so
        // the control's last half pixel goes to what lies beyond it.
        const auto inside = [&](QPoint d) {
            return qRound(d.x() / pointer.Ratio()) < f.canvas().width()
                   && qRound(d.y() / pointer.Ratio()) < f.canvas().height();
        };
        QList<QPoint> devices;
        for (int x = 0; x < shown.width(); ++x)
            devices << QPoint(x, shown.height() / 2 + 1);
        for (int y = 0; y < shown.height(); ++y)
            devices << QPoint(shown.width() / 3, y);
        devices.removeIf([&](QPoint d) { return !inside(d); });
        for (const QPoint& d : devices) {
            told.reset();
            pointer.Hover(d);
            QVERIFY2(told, qPrintable(QStringLiteral("no move at device pixel %1, %2").arg(d.x()).arg(d.y())));
            const QPoint shows = Decode(shown.pixel(d));
            const QPointF at = *told;
            const QString why = QStringLiteral("device pixel %1, %2 shows %3, %4; the tools are told %5, %6")
                                    .arg(d.x()).arg(d.y()).arg(shows.x()).arg(shows.y()).arg(at.x()).arg(at.y());
            if (level > 1) {
                QVERIFY2(at == QPointF(shows), qPrintable(why));
                continue;
            }
            // At 1:1 a device pixel that straddles two canvas pixels may land on either.
            const qreal ratio = pointer.Ratio();
            const auto lands = [ratio](double told, int device, int shows) {
                const int pixel = int(std::nearbyint(told));
                return pixel == shows
                       || (pixel >= int(std::floor(device / ratio)) && pixel <= int(std::ceil((device + 1) / ratio)) - 1);
            };
            QVERIFY2(lands(at.x(), d.x(), shows.x()) && lands(at.y(), d.y(), shows.y()), qPrintable(why));
        }
    }

    // After a step of zoom, a scroll, a preview and its commit, the screen shows the canvas
    // magnified, block by block, with the grid from 8 times on and the window's colour beyond.
    void screenShowsTheCanvasMagnified_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (std::size_t i = 1; i < ZoomLevels.size(); ++i)
            QTest::addRow("%d to %d", ZoomLevels[i - 1], ZoomLevels[i]) << ZoomLevels[i - 1] << ZoomLevels[i];
        QTest::addRow("32 to 24") << 32 << 24;
        QTest::addRow("12 to 8") << 12 << 8;
        QTest::addRow("8 to 6") << 8 << 6;
    }
    void screenShowsTheCanvasMagnified()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        FormFixture f;
        // Colours the grid must show on: white, black, mid-grey on both sides of half, red.
        for (const auto& [colour, box] : QList<std::pair<Colour, QRect>>{
                 {RGB(128, 128, 128), QRect(250, 180, 30, 20)}, {RGB(127, 127, 127), QRect(280, 180, 30, 20)},
                 {Black, QRect(250, 200, 30, 10)}, {RGB(255, 0, 0), QRect(310, 170, 8, 50)}})
            f.surface().Line(box.left(), box.top(), box.right(), box.bottom(), colour, Surface::LineKind::FilledBox);
        f.Choose(Tools::Draw);
        f.form->pt_Click(3);
        f.Drag({{200, 150}, {400, 260}, {330, 300}});
        ZoomTo(f, from);
        f.canvas().FlushFrame();
        QCursor::setPos(f.form->mapToGlobal(QPoint(311, 207)));
        f.form->ZoomKey(to > from ? 1 : -1);
        QCOMPARE(f.form->Zoom(), to);
        f.canvas().FlushFrame();
        QString m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable("after the step: " + m));

        // A wheel's scroll by an odd number of pixels, which cuts blocks at the edges.
        ScrollTo(f, Offset(f) + QPoint(7, -5));
        f.canvas().FlushFrame();
        m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable("scrolled: " + m));

        // An oval from inside the view to far past it, then drawn.
        const QPoint inside = PixelUnder(f, QPoint(60, 50));
        f.Choose(Tools::Oval);
        f.form->pt_Click(1);
        f.form->Picture1_MouseDown(1, 0, float(inside.x()), float(inside.y()));
        f.form->Picture1_MouseMove(1, 0, float(inside.x() + 300), float(inside.y() + 200));
        f.canvas().FlushFrame();
        m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable("with an oval's preview: " + m));
        f.form->Picture1_MouseUp(1, 0, 0, 0);
        f.canvas().FlushFrame();
        m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable("with the oval drawn: " + m));
    }
};

QTEST_MAIN(TestZoomDraw)
#include "tst_zoomdraw.moc"
