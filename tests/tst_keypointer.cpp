#include "KeyFixture.h"
#include "app/CanvasAccessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QKeyEvent>

// The keyboard pointer on the canvas: where it goes, what it shows, what it holds back, and
// what a screen reader hears of it.
class TestKeyPointer : public QObject {
    Q_OBJECT

private slots:
    void arrowsStepAndTheEdgesHold_data()
    {
        QTest::addColumn<QPoint>("from"); // a mouse click puts the pointer there; none: the start
        QTest::addColumn<QList<KeyStroke>>("keys");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("moves");
        using K = QList<KeyStroke>;
        QTest::addRow("starts in the middle") << QPoint(-1, -1) << K{} << QPoint(320, 240) << 0;
        QTest::addRow("a pixel right") << QPoint(-1, -1) << K{{Qt::Key_Right}} << QPoint(321, 240) << 1;
        QTest::addRow("ten up and ten left") << QPoint(-1, -1) << K{{Qt::Key_Up, Shift}, {Qt::Key_Left, Shift}}
                                             << QPoint(310, 230) << 2;
        QTest::addRow("ten down, one up") << QPoint(-1, -1) << K{{Qt::Key_Down, Shift}, {Qt::Key_Up}}
                                          << QPoint(320, 249) << 2;
        QTest::addRow("left edge") << QPoint(3, 100) << K{{Qt::Key_Left, Shift}, {Qt::Key_Left}} << QPoint(0, 100) << 1;
        QTest::addRow("right edge") << QPoint(636, 100) << K{{Qt::Key_Right, Shift}, {Qt::Key_Right}}
                                    << QPoint(639, 100) << 1;
        QTest::addRow("top edge") << QPoint(50, 0) << K{{Qt::Key_Up}, {Qt::Key_Up, Shift}} << QPoint(50, 0) << 0;
        QTest::addRow("bottom edge") << QPoint(50, 475) << K{{Qt::Key_Down, Shift}, {Qt::Key_Down}}
                                     << QPoint(50, 479) << 1;
        QTest::addRow("corner") << QPoint(639, 479) << K{{Qt::Key_Right}, {Qt::Key_Down, Shift}}
                                << QPoint(639, 479) << 0;
    }
    void arrowsStepAndTheEdgesHold()
    {
        QFETCH(QPoint, from);
        QFETCH(QList<KeyStroke>, keys);
        QFETCH(QPoint, to);
        QFETCH(int, moves);
        FormFixture f;
        FocusCanvas(f);
        if (from.x() >= 0)
            QTest::mouseClick(&f.canvas(), Qt::LeftButton, {}, from);
        CanvasCalls calls(f.canvas());
        Type(f, keys);
        QCOMPARE(f.canvas().Keys().Position(), to);
        // A key that moves nothing is no move; the others are moves with no button held.
        QCOMPARE(calls.list.size(), moves);
        for (const QString& call : calls.list)
            QVERIFY2(call.startsWith("move 0 "), qPrintable(call));
        if (moves > 0)
            QVERIFY(calls.list.last().endsWith(QStringLiteral(" %1 %2").arg(to.x()).arg(to.y())));
    }

    // The middle of an odd canvas rounds down; a canvas that shrinks keeps the pointer on it.
    void thePointerStaysOnACanvasOfAnySize()
    {
        FormFixture f;
        f.form->resize(f.form->size() + QSize(1, 1));
        QCOMPARE(f.surface().Size(), QSize(641, 481));
        QCOMPARE(f.canvas().Keys().Position(), QPoint(320, 240));
        FocusCanvas(f);
        Type(f, Times(40, {Qt::Key_Right, Shift}));
        Type(f, Times(30, {Qt::Key_Down, Shift}));
        QCOMPARE(f.canvas().Keys().Position(), QPoint(640, 480));
        f.form->resize(f.form->size() - QSize(100, 50));
        QCOMPARE(f.surface().Size(), QSize(541, 431));
        QCOMPARE(f.canvas().Keys().Position(), QPoint(540, 430));
        CanvasCalls calls(f.canvas());
        Type(f, {{Qt::Key_Left}});
        QCOMPARE(calls.list, QStringList{"move 0 0 539 430"});
    }

    void windowKeysWaitWhileTheKeyboardHolds_data()
    {
        QTest::addColumn<KeyStroke>("key");
        QTest::addRow("a tool letter") << KeyStroke{Qt::Key_L};
        QTest::addRow("undo") << KeyStroke{Qt::Key_Z, Qt::ControlModifier};
        QTest::addRow("save") << KeyStroke{Qt::Key_S, Qt::ControlModifier};
        QTest::addRow("open") << KeyStroke{Qt::Key_O, Qt::ControlModifier};
        QTest::addRow("Tab") << KeyStroke{Qt::Key_Tab};
        QTest::addRow("Shift+Tab") << KeyStroke{Qt::Key_Backtab, Shift};
    }
    // As while the mouse holds a button: the key does nothing until the button is let go.
    void windowKeysWaitWhileTheKeyboardHolds()
    {
        QFETCH(KeyStroke, key);
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{10, 10}, {50, 10}});
        FocusCanvas(f);
        const auto now = [&f] {
            return QStringLiteral("tool %1, stroke %2, %3 file dialogs, focus on %4")
                .arg(f.state().tool)
                .arg(f.surface().Point(30, 10) == Black)
                .arg(f.dialogs.fileRequests.size())
                .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing");
        };
        const QString before = now();
        Type(f, {{Qt::Key_Space}, key});
        QCOMPARE(now(), before);
        QVERIFY(f.canvas().Keys().Pressed());
        Type(f, {{Qt::Key_Space}});
        // Let go, the same key acts.
        Type(f, {key});
        QVERIFY(now() != before);
    }

    void somethingElseLetsGo_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("the mouse presses on the canvas") << "canvas press";
        QTest::addRow("the mouse presses on the palette") << "palette press";
        QTest::addRow("the keyboard goes to the tool strip") << "strip focus";
        QTest::addRow("another window takes the keyboard") << "other window";
    }
    // The keyboard's button goes up where its pointer is, before anything else happens, and the
    // window's keys work again.
    void somethingElseLetsGo()
    {
        QFETCH(QString, what);
        FormFixture f;
        f.Choose(Tools::Line);
        const QImage blank = f.surface().Image().copy();
        FocusCanvas(f);
        CanvasCalls calls(f.canvas());
        Type(f, {{Qt::Key_Space}, {Qt::Key_Right}, {Qt::Key_Right}});
        QWidget other;
        if (what == "canvas press") {
            QTest::mousePress(&f.canvas(), Qt::LeftButton, {}, QPoint(100, 100));
        } else if (what == "palette press") {
            QTest::mouseClick(f.form->ui().Picture2, Qt::LeftButton, {}, f.form->ui().Picture2->CellRect(12).center());
        } else if (what == "strip focus") {
            f.toolbar().Button(4)->setFocus(Qt::OtherFocusReason);
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QVERIFY(!f.canvas().Keys().Pressed());
        QCOMPARE(calls.list.mid(0, 4), (QStringList{"down 1 0 320 240", "move 1 0 321 240",
                                                    "move 1 0 322 240", "up 1 0 322 240"}));
        if (what == "canvas press") {
            QCOMPARE(calls.list.mid(4), QStringList{"down 1 0 100 100"});
            QTest::mouseRelease(&f.canvas(), Qt::LeftButton, {}, QPoint(100, 100));
        }
        // The line was drawn as a Space would have drawn it, black whatever the palette says now.
        Surface line(QSize(640, 480));
        line.Line(320, 240, 322, 240);
        QCOMPARE(f.surface().Image(), line.Image());
        f.form->Undo();
        QCOMPARE(f.surface().Image(), blank);
    }

    // A held arrow moves on with every repeat; a held Space, Enter or Escape acts once.
    void heldKeysRepeatOnlyTheMoves()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        FocusCanvas(f);
        CanvasCalls calls(f.canvas());
        const auto repeat = [&f](Qt::Key key, int times) {
            for (int i = 0; i < times; ++i) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
                QApplication::sendEvent(&f.canvas(), &press);
            }
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(&f.canvas(), &release);
        };
        repeat(Qt::Key_Space, 4);
        repeat(Qt::Key_Right, 5);
        repeat(Qt::Key_Return, 3);
        QCOMPARE(calls.list, (QStringList{"down 1 0 320 240", "move 1 0 321 240", "move 1 0 322 240",
                                          "move 1 0 323 240", "move 1 0 324 240", "move 1 0 325 240",
                                          "up 1 0 325 240"}));
        repeat(Qt::Key_Space, 2);
        repeat(Qt::Key_Escape, 3);
        QCOMPARE(calls.list.mid(7), (QStringList{"down 1 0 325 240", "up 1 0 325 240"}));
    }

    // While the mouse holds a button on the canvas the keys leave its drag alone.
    void keysWaitWhileTheMouseHolds()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        FocusCanvas(f);
        CanvasCalls calls(f.canvas());
        QTest::mousePress(&f.canvas(), Qt::LeftButton, {}, QPoint(100, 100));
        Type(f, {{Qt::Key_Space}, {Qt::Key_Right}, {Qt::Key_Return}, {Qt::Key_Escape}});
        QTest::mouseRelease(&f.canvas(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(calls.list, (QStringList{"down 1 0 100 100", "up 1 0 100 100"}));
        QCOMPARE(f.canvas().Keys().Position(), QPoint(100, 100));
        Type(f, {{Qt::Key_Right}});
        QCOMPARE(calls.list.last(), QStringLiteral("move 0 0 101 100"));
    }

    void theMarksShowOnAnyPicture_data()
    {
        QTest::addColumn<QColor>("picture");
        QTest::addRow("white") << QColor(Qt::white);
        QTest::addRow("black") << QColor(Qt::black);
        QTest::addRow("grey") << QColor(128, 128, 128);
    }
    // The frame and the cross show in black and white over any picture, with the pointer's own
    // pixel left to show its colour, while the keyboard is on the canvas; and the picture is
    // all there once they go.
    void theMarksShowOnAnyPicture()
    {
        QFETCH(QColor, picture);
        FormFixture f;
        const Colour c = FromQColor(picture);
        f.surface().Line(0, 0, 639, 479, c, Surface::LineKind::FilledBox);
        f.canvas().Refresh();
        const QImage image = f.surface().Image().convertToFormat(QImage::Format_RGB32);
        const auto shown = [&f] { return f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const auto blackAndWhite = [](const QImage& s, const QRect& r) {
            bool black = false, white = false;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    black |= s.pixel(x, y) == qRgb(0, 0, 0);
                    white |= s.pixel(x, y) == qRgb(255, 255, 255);
                }
            return black && white;
        };
        const auto marks = [&](const QImage& s, QPoint p) {
            const int r = PointerMark::Reach;
            return blackAndWhite(s, QRect(0, 0, 3, 3)) && blackAndWhite(s, QRect(637, 200, 3, 3))
                   && blackAndWhite(s, QRect(p.x() - r, p.y(), r, 1))
                   && blackAndWhite(s, QRect(p.x(), p.y() + 1, 1, r)) && s.pixel(p) == ToQRgb(c);
        };
        QCOMPARE(shown(), image); // at start, before any key
        FocusCanvas(f);
        QVERIFY(f.canvas().Keys().Shown());
        QVERIFY(marks(shown(), QPoint(320, 240)));
        // A press of the mouse puts the keyboard away until a key of the canvas brings it back.
        QTest::mouseClick(&f.canvas(), Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(shown(), image);
        Type(f, {{Qt::Key_Right}});
        QVERIFY(marks(shown(), QPoint(101, 50)));
        f.toolbar().Button(1)->setFocus(Qt::TabFocusReason);
        QCOMPARE(shown(), image);
    }

    // The cross lies on the pointer's pixel as the view shows it, wherever the view lays the canvas.
    void theCrossFollowsTheView()
    {
        FormFixture f;
        FocusCanvas(f);
        Type(f, {{Qt::Key_Right}});
        // The control keeps its place and shows the part of the canvas the view puts there.
        const ViewTransform view{3, QPointF(-700, -500)};
        f.canvas().SetView(view);
        const QRect pixel = view.ToWidget(QRect(QPoint(321, 240), QSize(1, 1)));
        QCOMPARE(pixel, QRect(263, 220, 3, 3));
        const QImage shown = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        int blackLeft = 0, blackAbove = 0;
        for (int i = 1; i <= PointerMark::Reach; ++i) {
            blackLeft += shown.pixel(pixel.left() - i, pixel.center().y()) == qRgb(0, 0, 0);
            blackAbove += shown.pixel(pixel.center().x(), pixel.top() - i) == qRgb(0, 0, 0);
        }
        QVERIFY(blackLeft > 0 && blackAbove > 0);
        for (int y = pixel.top() - 1; y <= pixel.bottom() + 1; ++y)
            for (int x = pixel.left() - 1; x <= pixel.right() + 1; ++x)
                QCOMPARE(shown.pixel(x, y), qRgb(255, 255, 255));
    }

    // A screen reader hears where the pointer is and the colour under it.
    void theCanvasTellsWhereThePointerIs()
    {
        FormFixture f;
        f.surface().Line(330, 235, 340, 245, RGB(255, 0, 0), Surface::LineKind::FilledBox);
        f.surface().Line(331, 240, 331, 240, RGB(200, 100, 50), Surface::LineKind::FilledBox);
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(&f.canvas());
        QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Canvas"));
        QCOMPARE(canvas->text(QAccessible::Description), QStringLiteral("x 320, y 240, white"));
        FocusCanvas(f);
        Type(f, {{Qt::Key_Right, Shift}});
        QCOMPARE(canvas->text(QAccessible::Description), QStringLiteral("x 330, y 240, red"));
        Type(f, {{Qt::Key_Right}});
        QCOMPARE(canvas->text(QAccessible::Description),
                 QStringLiteral("x 331, y 240, red 200, green 100, blue 50"));
        // The cross and the frame are no part of what a reader walks.
        QCOMPARE(canvas->childCount(), 0);
    }

    // Moves told at once after a quiet spell, then no more than one a period, the last of a
    // burst always told.
    void movesAreToldAFewTimesASecond()
    {
        FormFixture f;
        FocusCanvas(f);
        QStringList told;
        connect(&f.canvas().Keys(), &KeyboardPointer::Described, &f.canvas(),
                [&] { told << PointerDescription(f.canvas()); });
        QElapsedTimer clock;
        clock.start();
        Type(f, Times(40, {Qt::Key_Right}));
        const qint64 spent = clock.elapsed();
        QCOMPARE(told.value(0), QStringLiteral("x 321, y 240, white"));
        QVERIFY2(told.size() <= 2 + spent / KeyboardPointer::TellPeriodMs,
                 qPrintable(QStringLiteral("%1 told in %2 ms").arg(told.size()).arg(spent)));
        QTRY_COMPARE(told.last(), QStringLiteral("x 360, y 240, white"));
        const qsizetype all = told.size();
        QTest::qWait(2 * KeyboardPointer::TellPeriodMs);
        QCOMPARE(told.size(), all);
        Type(f, {{Qt::Key_Down}});
        QCOMPARE(told.size(), all + 1);
        QCOMPARE(told.last(), QStringLiteral("x 360, y 241, white"));
        // Moves left untold when the keyboard goes elsewhere stay untold.
        Type(f, {{Qt::Key_Down}});
        f.form->ui().Picture2->setFocus(Qt::TabFocusReason);
        QTest::qWait(2 * KeyboardPointer::TellPeriodMs);
        QCOMPARE(told.size(), all + 1);
    }

    // Arrows faster than frames, the preview dragged with them: once the frame is over, the
    // screen shows what a full repaint shows.
    void fastKeysLeaveTheScreenRight()
    {
        FormFixture f;
        f.Choose(Tools::Line);
        FocusCanvas(f);
        Type(f, {{Qt::Key_Space}});
        for (int i = 0; i < 30; ++i) {
            Type(f, {{i % 2 ? Qt::Key_Down : Qt::Key_Right, Shift}});
            QCoreApplication::processEvents();
        }
        f.canvas().FlushFrame();
        QPaintDevice* device = f.form->backingStore()->paintDevice();
        QVERIFY(device->devType() == QInternal::Image);
        const qreal ratio = f.form->devicePixelRatioF();
        const QImage screen = static_cast<const QImage*>(device)
                                  ->copy(QRect(QPoint(), f.canvas().size() * ratio))
                                  .convertToFormat(QImage::Format_RGB32);
        QImage full = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        full.setDevicePixelRatio(1);
        QCOMPARE(screen.size(), full.size());
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (screen.pixel(x, y) != full.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) shows %3, a full repaint %4")
                                         .arg(x).arg(y).arg(screen.pixel(x, y), 6, 16).arg(full.pixel(x, y), 6, 16)));
        Type(f, {{Qt::Key_Space}});
    }
};

QTEST_MAIN(TestKeyPointer)
#include "tst_keypointer.moc"
