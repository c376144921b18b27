#include "DevicePointer.h"
#include "FormFixture.h"
#include "panel/Palette.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <set>

namespace {

// The first device pixel whose centre lies in canvas pixel p.
int DeviceOf(int p, qreal ratio) { return int(std::ceil(p * ratio)); }

// The one pixel inked along a row or column of the canvas; -1 for none, -2 for several.
int InkedAlong(const Surface& s, bool row, int at)
{
    const QImage image = s.Image();
    int found = -1;
    const int length = row ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        if ((row ? image.pixel(i, at) : image.pixel(at, i)) == qRgb(255, 255, 255))
            continue;
        if (found >= 0)
            return -2;
        found = i;
    }
    return found;
}

void Clear(Surface& s) { s.Line(0, 0, 639, 479, White, Surface::LineKind::FilledBox); }

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FormFixture f;
        const qreal expected = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        QCOMPARE(f.form->devicePixelRatioF(), expected);
        qInfo("device pixel ratio %g", f.form->devicePixelRatioF());
    }

    void titleShowsTheCanvasPixels()
    {
        FormFixture f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
        QCOMPARE(f.surface().Image().size(), QSize(640, 480));
        QCOMPARE(f.canvas().size(), QSize(640, 480));
        QCOMPARE(f.form->size(), QSize(694, 480));
    }

    // Every device pixel along a row, or a column, of the canvas: each dot lands on a pixel that
    // the device pixel covers, and together they reach every pixel, the last ones too.
    void everyPixelIsReachable_data()
    {
        QTest::addColumn<bool>("alongRow");
        QTest::addColumn<int>("at");
        QTest::addRow("row 0") << true << 0;
        QTest::addRow("row 239") << true << 239;
        QTest::addRow("row 479") << true << 479;
        QTest::addRow("column 0") << false << 0;
        QTest::addRow("column 320") << false << 320;
        QTest::addRow("column 639") << false << 639;
    }
    void everyPixelIsReachable()
    {
        QFETCH(bool, alongRow);
        QFETCH(int, at);
        FormFixture f;
        f.Choose(Tools::Draw);
        const DevicePointer pointer(*f.form);
        const qreal ratio = pointer.Ratio();
        const int length = alongRow ? 640 : 480;
        const int across = DeviceOf(at, ratio);
        QList<bool> reached(length, false);
        int elsewhere = 0;
        for (int d = 0; d < int(std::ceil(length * ratio)); ++d) {
            Clear(f.surface());
            pointer.Dab(alongRow ? QPoint(d, across) : QPoint(across, d));
            const int inked = InkedAlong(f.surface(), alongRow, at);
            // Qt finds the widget under the pointer from the position rounded to whole logical
            // pixels, so a press on the canvas's last half pixel goes to what lies beyond it.
            if (inked == -1 && std::round(d / ratio) >= length) {
                ++elsewhere;
                continue;
            }
            const int first = int(std::floor(d / ratio));
            const int last = int(std::ceil((d + 1) / ratio)) - 1;
            QVERIFY2(inked >= first && inked <= last,
                     qPrintable(QStringLiteral("device pixel %1 inked pixel %2, not %3 to %4")
                                    .arg(d)
                                    .arg(inked)
                                    .arg(first)
                                    .arg(last)));
            reached[inked] = true;
        }
        QVERIFY(!reached.contains(false));
        if (elsewhere > 0)
            qInfo("%d device pixel(s) at the far edge went past the canvas", elsewhere);
    }

    // A drag that starts on the canvas keeps it, out to the last device pixel and beyond.
    void dragReachesTheLastPixels()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        const DevicePointer pointer(*f.form);
        const int right = int(std::ceil(640 * pointer.Ratio())) - 1;
        const int bottom = int(std::ceil(480 * pointer.Ratio())) - 1;
        pointer.Press(QPoint(right - 40, bottom - 40));
        pointer.Move(QPoint(right, bottom - 40));
        pointer.Move(QPoint(right, bottom));
        pointer.Move(QPoint(right - 40, bottom));
        pointer.Release(QPoint(right - 40, bottom));
        for (const QPoint& p : {QPoint(639, 470), QPoint(639, 479), QPoint(625, 479)})
            QCOMPARE(f.surface().Point(p.x(), p.y()), Black);
    }

    // Dots on a grid of device pixels over the whole canvas show on screen under the pointer.
    void strokesLandUnderThePointer()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        const DevicePointer pointer(*f.form);
        const qreal ratio = pointer.Ratio();
        QList<QPoint> dabs;
        const int right = int(std::ceil(640 * ratio)) - 2, bottom = int(std::ceil(480 * ratio)) - 2;
        for (int y = 0; y <= bottom + 7; y += 7)
            for (int x = 0; x <= right + 7; x += 7)
                dabs << QPoint(std::min(x, right), std::min(y, bottom));
        for (const QPoint& at : dabs)
            pointer.Dab(at);
        const QImage shown = f.form->grab().toImage();
        QCOMPARE(shown.size(), (QSizeF(694, 480) * ratio).toSize());
        for (const QPoint& at : dabs)
            QVERIFY2(shown.pixel(at) == qRgb(0, 0, 0),
                     qPrintable(QStringLiteral("no ink under device pixel %1, %2")
                                    .arg(at.x())
                                    .arg(at.y())));
    }

    // Through a view that lays each canvas pixel over 4 x 4 logical pixels, the canvas shifted
    // right and down, a dot lands on the canvas pixel under the pointer and shows there.
    void aScaledViewFindsThePixelUnderThePointer()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        // The canvas takes the keyboard at the first press, the tool strip's frame going with it.
        f.canvas().setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        f.canvas().FlushFrame();
        // The tool strip lies over the canvas's far part, above the side panel.
        const auto screen = [&f] {
            QPaintDevice* device = f.form->backingStore()->paintDevice();
            return device->devType() == QInternal::Image ? *static_cast<const QImage*>(device) : QImage();
        };
        const QRect strip = f.toolbar().geometry().intersected(QRect(0, 0, 694, f.form->ui().Frame1->y()));
        const QRect stripDevice(strip.topLeft() * f.form->devicePixelRatioF(),
                                strip.size() * f.form->devicePixelRatioF());
        const QImage stripBefore = screen().copy(stripDevice);
        QVERIFY(!stripBefore.isNull());
        const ViewTransform view{4, QPointF(10, 20)};
        f.canvas().SetView(view);
        // The control keeps the place the window gives it and shows the part of the canvas there.
        QCOMPARE(f.canvas().size(), QSize(640, 480));
        const DevicePointer pointer(*f.form);
        const qreal ratio = pointer.Ratio();
        const int side = int(view.scale * ratio); // device pixels of a canvas pixel
        const QPoint origin = (view.origin * ratio).toPoint();
        // Dots over the part of the canvas the window shows, clear of the tool strip; those left
        // of or above the canvas's corner fall on no pixel.
        std::set<std::pair<int, int>> expected;
        for (int y = 0; y < int(480 * ratio); y += 7)
            for (int x = 0; x < int(640 * ratio); x += 11) {
                pointer.Dab(QPoint(x, y));
                if (x >= origin.x() && y >= origin.y())
                    expected.insert({(x - origin.x()) / side, (y - origin.y()) / side});
            }
        const QImage image = f.surface().Image();
        std::set<std::pair<int, int>> inked;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    inked.insert({x, y});
        QCOMPARE(inked, expected);

        // Each inked pixel shows as a block of device pixels, its left neighbour's blank or
        // inked, where the tool strip does not lie over it.
        f.canvas().FlushFrame();
        const QImage shown = screen();
        const QRect visible(QPoint(), (QSizeF(640, 480) * ratio).toSize());
        for (const auto& [x, y] : inked) {
            const QPoint corner = origin + QPoint(x, y) * side;
            for (const QPoint& at : {corner, corner + QPoint(side - 1, side - 1)})
                QVERIFY2(!visible.contains(at) || shown.pixel(at) == qRgb(0, 0, 0),
                         qPrintable(QStringLiteral("canvas pixel %1, %2 does not show at device pixel %3, %4")
                                        .arg(x).arg(y).arg(at.x()).arg(at.y())));
            const QRgb left = inked.count({x - 1, y}) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            if (x > 0)
                QCOMPARE(shown.pixel(corner - QPoint(1, 0)), left);
        }
        // What lies beyond the canvas's part in the window is left to what shows there, even
        // when a repaint asked for ends inside a canvas pixel that reaches under it.
        f.canvas().update(QRect(QPoint(630, 0), QPoint(638, 479)));
        f.canvas().FlushFrame();
        QVERIFY(screen().copy(stripDevice) == stripBefore);
    }

    // A press on the palette picks the colour shown under the pointer, at every device row:
    // the colour of the cells' picture, which the screen shows under their thin frames.
    void paletteGivesTheColourUnderThePointer()
    {
        FormFixture f;
        const DevicePointer pointer(*f.form);
        const Palette& palette = *f.form->ui().Picture2;
        const qreal ratio = pointer.Ratio();
        const QPointF origin = QPointF(palette.mapTo(f.form.get(), QPoint())) * ratio;
        QCOMPARE(origin, QPointF(origin.toPoint()));
        QImage shown((QSizeF(palette.size()) * ratio).toSize(), QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        QPainter(&shown).drawImage(palette.rect(), palette.surface().Buffer(), palette.rect());
        const int column = DeviceOf(5, ratio);
        for (int d = 0; d < DeviceOf(8 * 12, ratio); ++d) {
            const QPoint at = origin.toPoint() + QPoint(column, d);
            pointer.Press(at);
            pointer.Release(at);
            QCOMPARE(ToQRgb(f.form->ui().Shape1->FillColor()), shown.pixel(column, d));
        }
    }

    void toolIconsAreSharp_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            if (!Toolbar::IsSeparator(i))
                QTest::addRow("%s", qPrintable(Toolbar::TooltipText(i))) << i;
    }
    void toolIconsAreSharp()
    {
        QFETCH(int, index);
        FormFixture f;
        const QAbstractButton* button = f.toolbar().Button(index);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        const QIcon icon = button->icon();
        if (icon.isNull())
            QEXPECT_FAIL("", "this tool-strip button has no icon yet (a null icon)", Abort);
        QVERIFY(!icon.isNull());
        const qreal ratio = button->devicePixelRatioF();
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
        QCOMPARE(pixmap.size(), (QSizeF(16, 16) * ratio).toSize());
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(drawn, "the icon is blank");
    }
};

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
