/*
 * Drives a whole form through synthetic key events and reads back which widget has focus, which
 * palette cell is current and what colour or tool was chosen. Each test, or each data row, builds
 * its own FormFixture, so no choice carries over to the next. The paths run from Tab order,
 * through movement and presses on the palette, to the tool buttons and the two press areas. Tests
 * that depend on real focus wait for the window to become active first, because
 * QApplication::focusWidget reports a widget only in an active window.
 */
#include "FormFixture.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"

#include <QAbstractButton>
#include <QMenu>
#include <QSignalSpy>

// The tool strip and the side panel from the keyboard alone.
class TestKeyboard : public QObject {
    Q_OBJECT

    static QWidget* Focused() { return QApplication::focusWidget(); }

private slots:
    void tabGoesFromTheCanvasDownTheStripThenThePanel()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const Form1::Controls& ui = f.form->ui();
        // The window starts with the keyboard on the canvas.
        QCOMPARE(Focused(), ui.Picture1);
        // The canvas stands at both ends of the list, so the check also proves that Tab wraps
        // round from the palette to where it began.
        QList<QWidget*> expected{ui.Picture1};
        // Button numbers start at 1, and an index that yields null adds no Tab stop.
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            if (QAbstractButton* button = ui.Toolbar1->Button(i))
                expected << button;
        expected << ui.Linewidth << ui.Image1 << ui.Picture2 << ui.Picture1;
        QList<QWidget*> visited;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // The target is looked up anew on each pass, so every Tab goes to the widget that the
            // one before it reached.
            QTest::keyClick(Focused(), Qt::Key_Tab);
            visited << Focused();
        }
        // The starting canvas is never put in visited, hence the comparison from the second entry
        // on.
        QCOMPARE(visited, expected.mid(1));
        QTest::keyClick(Focused(), Qt::Key_Backtab);
        QCOMPARE(Focused(), ui.Picture2);
    }

    void arrowsMoveOverTheCells_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("to");
        using K = QList<int>;
        // Cells run row by row in two columns, so a step sideways changes the number by 1 and a
        // step up or down by 2: from 1, three Downs give 3, 5, 7.
        QTest::addRow("right") << 0 << K{Qt::Key_Right} << 1;
        QTest::addRow("left") << 13 << K{Qt::Key_Left} << 12;
        QTest::addRow("down three rows") << 1 << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 7;
        QTest::addRow("up") << 12 << K{Qt::Key_Up} << 10;
        // Cell 1 ends the first row; running on to cell 2 would be a wrap, which this row rules
        // out.
        QTest::addRow("right edge stops") << 1 << K{Qt::Key_Right} << 1;
        QTest::addRow("left edge stops") << 6 << K{Qt::Key_Left} << 6;
        QTest::addRow("top stops") << 1 << K{Qt::Key_Up} << 1;
        QTest::addRow("bottom stops") << 14 << K{Qt::Key_Down} << 14;
        // End and Home span the whole palette, not the row: cell 3 already ends its row, yet End
        // goes to 15.
        QTest::addRow("end") << 3 << K{Qt::Key_End} << 15;
        QTest::addRow("home") << 11 << K{Qt::Key_Home} << 0;
    }

    void arrowsMoveOverTheCells()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, keys);
        QFETCH(int, to);
        FormFixture f;
        f.FocusPalette(from);
        for (const int key : keys)
            QTest::keyClick(f.form->ui().Picture2, Qt::Key(key));
        QCOMPARE(f.form->ui().Picture2->FocusCell(), to);
        // Moving alone picks nothing.
        QCOMPARE(f.form->ui().Shape1->FillColor(), Black);
    }

    void spaceOrEnterPressesTheCell_data()
    {
        QTest::addColumn<int>("key");
        // The column is declared int and Qt Test checks the type of each value streamed in, so the
        // enum needs the cast.
        QTest::addRow("space") << int(Qt::Key_Space);
        QTest::addRow("return") << int(Qt::Key_Return);
        QTest::addRow("keypad enter") << int(Qt::Key_Enter);
    }

    void spaceOrEnterPressesTheCell()
    {
        QFETCH(int, key);
        FormFixture f;
        f.FocusPalette();
        Palette* palette = f.form->ui().Picture2;
        // The spy listens before the arrows are sent, so a count of 1 also shows that none of the
        // six Downs raised a press.
        QSignalSpy presses(palette, &Palette::MouseDown);
        // Bright red: from the top left, six rows down.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(palette, Qt::Key_Down);
        QTest::keyClick(palette, Qt::Key(key));
        QCOMPARE(presses.size(), 1);
        QCOMPARE(presses[0][0].value<std::int16_t>(), std::int16_t(1));
        QCOMPARE(presses[0][2].toFloat(), 165.0f);
        QCOMPARE(presses[0][3].toFloat(), 1170.0f);
        // Six rows of two cells lead from 0 to 12, and that colour must reach the swatch, the
        // drawing surface and the colour dialog's state alike.
        QCOMPARE(f.form->ui().Shape1->FillColor(), QBColor(12));
        QCOMPARE(f.surface().ForeColor(), QBColor(12));
        QCOMPARE(f.form->cd().Color, QBColor(12));
    }

    void aPressMovesTheKeyboardThere()
    {
        FormFixture f;
        f.FocusPalette();
        Palette* palette = f.form->ui().Picture2;
        QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(9).center());
        QCOMPARE(palette->FocusCell(), 9);
        // Cell 9 is the right-hand one of its row, so Left leads to 8, which Space then picks.
        QTest::keyClick(palette, Qt::Key_Left);
        QTest::keyClick(palette, Qt::Key_Space);
        QCOMPARE(f.form->ui().Shape1->FillColor(), QBColor(8));
    }

    void theFocusFrameShowsOnTheCell()
    {
        FormFixture f;
        f.FocusPalette(5);
        Palette* palette = f.form->ui().Picture2;
        // Each call grabs the palette again, so the answer reflects the focus at that moment.
        const auto ringChanged = [palette](int cell) {
            const QImage shown = palette->grab().toImage();
            const QRect r = palette->CellRect(cell);
            // The pixel just inside the cell's own thin frame shows its colour unless the ring is on.
            return shown.pixel(r.left() + 1, r.center().y()) != ToQRgb(QBColor(cell));
        };
        QVERIFY(ringChanged(5));
        QVERIFY(!ringChanged(3));
        QTest::keyClick(palette, Qt::Key_Up);
        QVERIFY(ringChanged(3));
        QVERIFY(!ringChanged(5));
        // Cell 3 was the last to carry the ring; losing focus must remove it without another key.
        palette->clearFocus();
        QVERIFY(!ringChanged(3));
    }

    void keysChooseTools()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const QList<std::pair<int, Qt::Key>> presses{
            {13, Qt::Key_Space}, {4, Qt::Key_Return}, {6, Qt::Key_Enter}};
        for (const auto& [index, key] : presses) {
            QAbstractButton* button = f.toolbar().Button(index);
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            QCOMPARE(f.toolbar().Value(index), 1);
        }
        // Button 6 was pressed last, so this is the tool it selects.
        QCOMPARE(int(f.state().tool), 3);
        QTest::keyClick(f.toolbar().Button(1), Qt::Key_Return); // save, cancelled
        QCOMPARE(f.dialogs.fileRequests.size(), 1);
    }

    void keysPressThePressAreas()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const Form1::Controls& ui = f.form->ui();
        for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
            ui.Image1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(ui.Image1, Qt::Key(key)); // the colour dialog, cancelled
        }
        // One dialog for each key: neither Space nor Return may be ignored or act twice.
        QCOMPARE(f.dialogs.colourStarts.size(), 2);

        // The width menu pops up on the sample line, as a press there would pop it.
        ui.Linewidth->setFocus(Qt::TabFocusReason);
        QSignalSpy presses(ui.Linewidth, &PressArea::MouseDown);
        QTest::keyClick(ui.Linewidth, Qt::Key_Space);
        QTRY_VERIFY(ui.mnupt->isVisible());
        // The same point is checked in two coordinate systems: on the screen against the menu's
        // corner, and within Frame1 against the middle of the sample line.
        const QPoint at = ui.Linewidth->KeyPoint();
        QCOMPARE(ui.mnupt->pos(), ui.Linewidth->mapToGlobal(at));
        QCOMPARE(ui.Linewidth->mapTo(ui.Frame1, at), ui.Line1->geometry().center());
        QCOMPARE(presses.size(), 1);
        ui.mnupt->hide();
        // Image1's key point is the swatch's middle.
        QCOMPARE(ui.Image1->mapTo(ui.Frame1, ui.Image1->KeyPoint()), ui.Shape1->geometry().center());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
