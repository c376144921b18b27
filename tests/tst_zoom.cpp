#include "ZoomFixture.h"
#include "ZoomScreen.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>

using namespace zoomed;

namespace {

void Activate(FormFixture& f)
{
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
}

// The device pixel at the middle of a point of the window, in logical pixels.
QPoint Device(const FormFixture& f, QPoint logical)
{
    return (QPointF(logical) * f.form->devicePixelRatioF()).toPoint();
}

} // namespace

class TestZoom : public QObject {
    Q_OBJECT

private slots:
    // Zoomed, the canvas keeps its size whatever the window's; back at 1:1 it follows the
    // window again, as a resize would make it. The title tells the level while zoomed.
    void theCanvasKeepsItsSizeWhileZoomed_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("bars");
        QTest::addRow("larger than the zoomed canvas") << QSize(1500, 1100) << false;
        QTest::addRow("wider, lower") << QSize(1000, 300) << true;
        QTest::addRow("smaller") << QSize(400, 300) << true;
    }
    void theCanvasKeepsItsSizeWhileZoomed()
    {
        QFETCH(QSize, window);
        QFETCH(bool, bars);
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{600, 400}, {630, 470}});
        ZoomTo(f, 2);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480 - 200%"));
        QVERIFY(f.form->ui().HScroll1->isVisible() && f.form->ui().VScroll1->isVisible());
        f.form->resize(window);
        QCOMPARE(f.surface().Size(), QSize(640, 480));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480 - 200%"));
        QCOMPARE(f.form->ui().HScroll1->isVisible(), bars);
        QCOMPARE(f.form->ui().VScroll1->isVisible(), bars);
        // The view fills the canvas's area but for the bars it needs.
        const QSize area = LayOut(f.form->size(), f.form->twips(), QString()).canvas;
        const int bar = bars ? f.form->ui().VScroll1->width() : 0;
        QCOMPARE(f.canvas().geometry(), QRect(QPoint(), area - QSize(bar, bars ? f.form->ui().HScroll1->height() : 0)));
        f.canvas().FlushFrame();
        const QString m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable(m));

        f.form->ZoomKey(0);
        QCOMPARE(f.form->Zoom(), 1);
        QCOMPARE(f.surface().Size(), area);
        QCOMPARE(f.canvas().size(), area);
        QCOMPARE(f.form->windowTitle(), Title("Untitled 1", area));
        QVERIFY(!f.form->ui().HScroll1->isVisible() && !f.form->ui().VScroll1->isVisible());
        // What was drawn while the canvas was large enough for it stays.
        if (area.width() > 630 && area.height() > 470)
            QCOMPARE(f.surface().Point(630, 470), Black);
    }

    // Ctrl and the wheel zoom about the pointer: the canvas pixel under it stays under it.
    void ctrlWheelKeepsThePixelUnderThePointer_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("to");
        QTest::addRow("1 to 2") << 1 << 1 << QPoint(101, 77) << 2;
        QTest::addRow("1 to 2, far corner") << 1 << 1 << QPoint(601, 447) << 2;
        QTest::addRow("2 to 4, two notches") << 2 << 2 << QPoint(313, 211) << 4;
        QTest::addRow("6 to 8") << 6 << 1 << QPoint(17, 401) << 8;
        QTest::addRow("12 to 32, far") << 12 << 5 << QPoint(587, 13) << 32;
        QTest::addRow("32 to 24") << 32 << -1 << QPoint(250, 250) << 24;
        QTest::addRow("8 to 3") << 8 << -3 << QPoint(300, 200) << 3;
    }
    void ctrlWheelKeepsThePixelUnderThePointer()
    {
        QFETCH(int, from);
        QFETCH(int, notches);
        QFETCH(QPoint, at);
        QFETCH(int, to);
        FormFixture f;
        // Zoomed about the middle of a canvas of sixteen times the window, whatever zooms out
        // has room to keep the pixel where it is.
        QCursor::setPos(f.form->mapToGlobal(QPoint(320, 240)));
        ZoomTo(f, from);
        const DevicePointer pointer(*f.form);
        const QPoint device = Device(f, at);
        const QPoint before = PixelUnder(f, device);
        pointer.Wheel(device, QPoint(0, 120 * notches), Qt::ControlModifier);
        QCOMPARE(f.form->Zoom(), to);
        QCOMPARE(PixelUnder(f, device), before);
    }

    // High-resolution wheels and touchpads send parts of a notch: they add up into whole
    // steps, and a turn the other way starts afresh.
    void smallWheelDeltasAddUp_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("level");
        QTest::addRow("eight eighths") << QList<int>{15, 15, 15, 15, 15, 15, 15, 15} << 2;
        QTest::addRow("seven eighths") << QList<int>{15, 15, 15, 15, 15, 15, 15} << 1;
        QTest::addRow("two halves") << QList<int>{60, 60} << 2;
        QTest::addRow("two notches at once") << QList<int>{240} << 3;
        QTest::addRow("five halves") << QList<int>{60, 60, 60, 60, 60} << 3;
        QTest::addRow("back before a whole notch") << QList<int>{90, -30, 60} << 1;
        QTest::addRow("in, then out") << QList<int>{120, 120, -60, -60} << 2;
        QTest::addRow("out at 1:1") << QList<int>{-120} << 1;
    }
    void smallWheelDeltasAddUp()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(int, level);
        FormFixture f;
        const DevicePointer pointer(*f.form);
        for (const int delta : deltas)
            pointer.Wheel(Device(f, QPoint(200, 200)), QPoint(0, delta), Qt::ControlModifier);
        QCOMPARE(f.form->Zoom(), level);
    }

    // The wheel scrolls up and down, with Shift left and right, by its lines or by the pixels
    // a touchpad gives; at 1:1 there is nothing to scroll.
    void theWheelScrolls_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("times");
        QTest::addColumn<QPoint>("lines"); // of the moves in lines of the wheel, else in pixels
        QTest::addColumn<QPoint>("moved");
        QTest::addRow("down") << QPoint(0, -120) << QPoint() << false << 1 << QPoint(0, 1) << QPoint();
        QTest::addRow("up") << QPoint(0, 120) << QPoint() << false << 1 << QPoint(0, -1) << QPoint();
        QTest::addRow("Shift, down goes right") << QPoint(0, -120) << QPoint() << true << 1 << QPoint(1, 0) << QPoint();
        QTest::addRow("tilted left") << QPoint(120, 0) << QPoint() << false << 1 << QPoint(-1, 0) << QPoint();
        QTest::addRow("eighths add up") << QPoint(0, -15) << QPoint() << false << 8 << QPoint(0, 1) << QPoint();
        QTest::addRow("touchpad") << QPoint(0, -24) << QPoint(-3, -7) << false << 1 << QPoint() << QPoint(3, 7);
        QTest::addRow("touchpad, Shift") << QPoint(0, -24) << QPoint(0, -7) << true << 1 << QPoint() << QPoint(7, 0);
    }
    void theWheelScrolls()
    {
        QFETCH(QPoint, angle);
        QFETCH(QPoint, pixels);
        QFETCH(bool, shift);
        QFETCH(int, times);
        QFETCH(QPoint, lines);
        QFETCH(QPoint, moved);
        FormFixture f;
        const DevicePointer pointer(*f.form);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        pointer.Wheel(Device(f, QPoint(200, 200)), angle, modifiers, pixels);
        QCOMPARE(f.canvas().View(), ViewTransform());
        ZoomTo(f, 4);
        ScrollTo(f, QPoint(900, 700));
        const QPoint before = Offset(f);
        for (int i = 0; i < times; ++i)
            pointer.Wheel(Device(f, QPoint(200, 200)), angle, modifiers, pixels);
        const QPoint expected = before + moved + lines * (QApplication::wheelScrollLines() * 20);
        QCOMPARE(Offset(f), expected);
        QCOMPARE(f.canvas().View().origin, -QPointF(expected));
        f.canvas().FlushFrame();
        const QString m = zoomscreen::Mismatch(f);
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // The zoom keys work about the pointer over the canvas, else about the middle of the view.
    void keysZoomAboutThePointerOrTheMiddle_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("overCanvas");
        QTest::addColumn<int>("to");
        QTest::addRow("Ctrl+Plus") << int(Qt::Key_Plus) << 1 << true << 2;
        QTest::addRow("Ctrl+=") << int(Qt::Key_Equal) << 2 << true << 3;
        QTest::addRow("Ctrl+=, off the canvas") << int(Qt::Key_Equal) << 4 << false << 6;
        QTest::addRow("Ctrl+Minus") << int(Qt::Key_Minus) << 12 << true << 8;
        QTest::addRow("Ctrl+Minus, off the canvas") << int(Qt::Key_Minus) << 24 << false << 16;
        QTest::addRow("Ctrl+0") << int(Qt::Key_0) << 8 << true << 1;
    }
    void keysZoomAboutThePointerOrTheMiddle()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(bool, overCanvas);
        QFETCH(int, to);
        FormFixture f;
        Activate(f);
        QCursor::setPos(f.form->mapToGlobal(QPoint(320, 240)));
        ZoomTo(f, from);
        const QPoint pointer(211, 137);
        QCursor::setPos(f.form->mapToGlobal(overCanvas ? pointer : QPoint(660, 380)));
        QCoreApplication::processEvents();
        const QPoint kept = overCanvas ? pointer : f.canvas().rect().center();
        const QPoint before = PixelUnder(f, Device(f, kept));
        QTest::keyClick(f.form.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(f.form->Zoom(), to);
        if (to > 1)
            QVERIFY(std::abs(PixelUnder(f, Device(f, kept)).x() - before.x()) <= (overCanvas ? 0 : 1)
                    && std::abs(PixelUnder(f, Device(f, kept)).y() - before.y()) <= (overCanvas ? 0 : 1));
    }

    // Like every key of the window, neither the zoom keys nor the wheel do anything while a
    // mouse button is held on the canvas.
    void nothingActsWhileAButtonIsHeld_data()
    {
        QTest::addColumn<QString>("action");
        for (const char* action : {"Ctrl+=", "Ctrl+Minus", "Ctrl+0", "Ctrl+wheel", "wheel", "Shift+wheel",
                                   "wheel over the scroll bar"})
            QTest::addRow("%s", action) << QString(action);
    }
    void nothingActsWhileAButtonIsHeld()
    {
        QFETCH(QString, action);
        FormFixture f;
        Activate(f);
        f.Choose(Tools::Draw);
        QCursor::setPos(f.form->mapToGlobal(QPoint(320, 240)));
        ZoomTo(f, 4);
        const DevicePointer pointer(*f.form);
        const QPoint at = Device(f, QPoint(100, 100));
        // The pointer may wander off the canvas while the button is held, onto a scroll bar.
        const QScrollBar& bar = *f.form->ui().VScroll1;
        const QPoint onBar = Device(f, bar.geometry().center());
        const auto act = [&] {
            if (action == "wheel over the scroll bar")
                pointer.Wheel(onBar, QPoint(0, -120), Qt::NoModifier);
            else if (action == "Ctrl+=")
                QTest::keyClick(f.form.get(), Qt::Key_Equal, Qt::ControlModifier);
            else if (action == "Ctrl+Minus")
                QTest::keyClick(f.form.get(), Qt::Key_Minus, Qt::ControlModifier);
            else if (action == "Ctrl+0")
                QTest::keyClick(f.form.get(), Qt::Key_0, Qt::ControlModifier);
            else
                pointer.Wheel(at, QPoint(0, -120),
                              action == "Ctrl+wheel" ? Qt::ControlModifier
                              : action == "Shift+wheel" ? Qt::ShiftModifier
                                                        : Qt::NoModifier);
        };
        const ViewTransform view = f.canvas().View();
        pointer.Press(at);
        act();
        QCOMPARE(f.canvas().View(), view);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480 - 400%"));
        pointer.Release(at);
        act();
        QVERIFY(!(f.canvas().View() == view));
    }

    // While zoomed the canvas's description, where the keyboard pointer is and the colour there,
    // ends with the level; at 1:1 it is as it was.
    void theLevelIsToldToScreenReaders()
    {
        FormFixture f;
        const auto description = [&f] {
            return QAccessible::queryAccessibleInterface(&f.canvas())->text(QAccessible::Description);
        };
        QCOMPARE(description(), QStringLiteral("x 320, y 240, white"));
        QCursor::setPos(f.form->mapToGlobal(QPoint(320, 240)));
        QStringList told;
        for (const int steps : {1, 1, 1, 0}) {
            f.form->ZoomKey(steps);
            told << description();
        }
        QCOMPARE(told, (QStringList{"x 320, y 240, white, zoom 200%", "x 320, y 240, white, zoom 300%",
                                    "x 320, y 240, white, zoom 400%", "x 320, y 240, white"}));
    }
};

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
