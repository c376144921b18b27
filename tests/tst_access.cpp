#include "FormFixture.h"
#include "panel/Palette.h"
#include "panel/PaletteCells.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"

#include <QAbstractButton>
#include <QFrame>
#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>

// The side panel and the tool strip from the keyboard, and what a screen reader learns of them.
class TestAccess : public QObject {
    Q_OBJECT

    static QWidget* Focused() { return QApplication::focusWidget(); }

    // The window shown and active, the keyboard on the palette at a cell.
    static void FocusPalette(const FormFixture& f, int cell = 0)
    {
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        Palette* palette = f.form->ui().Picture2;
        palette->setFocus(Qt::TabFocusReason);
        palette->SetFocusCell(cell);
        QCOMPARE(Focused(), palette);
    }

    static QAccessibleInterface* Accessible(QObject* object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    static QStringList Actions(QAccessibleInterface* iface)
    {
        QAccessibleActionInterface* actions = iface->actionInterface();
        return actions ? actions->actionNames() : QStringList{};
    }

private slots:
    void tabGoesDownTheStripThenThePanel()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const Form1::Controls& ui = f.form->ui();
        QList<QWidget*> expected;
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            if (QAbstractButton* button = ui.Toolbar1->Button(i))
                expected << button;
        expected << ui.Linewidth << ui.Image1 << ui.Picture2 << ui.Toolbar1->Button(1);
        ui.Toolbar1->Button(1)->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            visited << Focused();
        }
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
        QTest::addRow("right") << 0 << K{Qt::Key_Right} << 1;
        QTest::addRow("left") << 13 << K{Qt::Key_Left} << 12;
        QTest::addRow("down three rows") << 1 << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 7;
        QTest::addRow("up") << 12 << K{Qt::Key_Up} << 10;
        QTest::addRow("right edge stops") << 1 << K{Qt::Key_Right} << 1;
        QTest::addRow("left edge stops") << 6 << K{Qt::Key_Left} << 6;
        QTest::addRow("top stops") << 1 << K{Qt::Key_Up} << 1;
        QTest::addRow("bottom stops") << 14 << K{Qt::Key_Down} << 14;
        QTest::addRow("end") << 3 << K{Qt::Key_End} << 15;
        QTest::addRow("home") << 11 << K{Qt::Key_Home} << 0;
    }
    void arrowsMoveOverTheCells()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, keys);
        QFETCH(int, to);
        FormFixture f;
        FocusPalette(f, from);
        for (const int key : keys)
            QTest::keyClick(f.form->ui().Picture2, Qt::Key(key));
        QCOMPARE(f.form->ui().Picture2->FocusCell(), to);
        // Moving alone picks nothing.
        QCOMPARE(f.form->ui().Shape1->FillColor(), Black);
    }

    void spaceOrEnterPressesTheCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("space") << int(Qt::Key_Space);
        QTest::addRow("return") << int(Qt::Key_Return);
        QTest::addRow("keypad enter") << int(Qt::Key_Enter);
    }
    void spaceOrEnterPressesTheCell()
    {
        QFETCH(int, key);
        FormFixture f;
        FocusPalette(f);
        Palette* palette = f.form->ui().Picture2;
        QSignalSpy presses(palette, &Palette::MouseDown);
        // Bright red: from the top left, six rows down.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(palette, Qt::Key_Down);
        QTest::keyClick(palette, Qt::Key(key));
        QCOMPARE(presses.size(), 1);
        QCOMPARE(presses[0][0].value<std::int16_t>(), std::int16_t(1));
        QCOMPARE(presses[0][2].toFloat(), 165.0f);
        QCOMPARE(presses[0][3].toFloat(), 1170.0f);
        QCOMPARE(f.form->ui().Shape1->FillColor(), QBColor(12));
        QCOMPARE(f.surface().ForeColor(), QBColor(12));
        QCOMPARE(f.form->cd().Color, QBColor(12));
    }

    void aPressMovesTheKeyboardThere()
    {
        FormFixture f;
        FocusPalette(f);
        Palette* palette = f.form->ui().Picture2;
        QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(9).center());
        QCOMPARE(palette->FocusCell(), 9);
        QTest::keyClick(palette, Qt::Key_Left);
        QTest::keyClick(palette, Qt::Key_Space);
        QCOMPARE(f.form->ui().Shape1->FillColor(), QBColor(8));
    }

    void theFocusFrameShowsOnTheCell()
    {
        FormFixture f;
        FocusPalette(f, 5);
        Palette* palette = f.form->ui().Picture2;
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
        palette->clearFocus();
        QVERIFY(!ringChanged(3));
    }

    void keysChooseTools()
    {
        FormFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const QList<std::pair<int, Qt::Key>> presses{{13, Qt::Key_Space}, {4, Qt::Key_Return}, {6, Qt::Key_Enter}};
        for (const auto& [index, key] : presses) {
            QAbstractButton* button = f.toolbar().Button(index);
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            QCOMPARE(f.toolbar().Value(index), 1);
        }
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
        QCOMPARE(f.dialogs.colourStarts.size(), 2);

        // The width menu pops up on the sample line, as a press there would pop it.
        ui.Linewidth->setFocus(Qt::TabFocusReason);
        QSignalSpy presses(ui.Linewidth, &PressArea::MouseDown);
        QTest::keyClick(ui.Linewidth, Qt::Key_Space);
        QTRY_VERIFY(ui.mnupt->isVisible());
        const QPoint at = ui.Linewidth->KeyPoint();
        QCOMPARE(ui.mnupt->pos(), ui.Linewidth->mapToGlobal(at));
        QCOMPARE(ui.Linewidth->mapTo(ui.Frame1, at), ui.Line1->geometry().center());
        QCOMPARE(presses.size(), 1);
        ui.mnupt->hide();
        // Image1's key point is the swatch's middle.
        QCOMPARE(ui.Image1->mapTo(ui.Frame1, ui.Image1->KeyPoint()), ui.Shape1->geometry().center());
    }

    void controlsHaveRolesNamesAndActions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("presses");
        QTest::addRow("window") << "Form1" << int(QAccessible::Window) << "Untitled 1 - 640x480" << false;
        QTest::addRow("canvas") << "Picture1" << int(QAccessible::Canvas) << "Canvas" << false;
        QTest::addRow("tool strip") << "Toolbar1" << int(QAccessible::ToolBar) << "Tools" << false;
        QTest::addRow("side panel") << "Frame1" << int(QAccessible::Client) << "Side panel" << false;
        QTest::addRow("palette") << "Picture2" << int(QAccessible::List) << "Palette" << false;
        QTest::addRow("swatch press area") << "Image1" << int(QAccessible::Button) << "Colour" << true;
        QTest::addRow("sample press area") << "Linewidth" << int(QAccessible::Button) << "Line width" << true;
        QTest::addRow("swatch") << "Shape1" << int(QAccessible::Graphic) << "Current colour" << false;
        QTest::addRow("sample line") << "Line1" << int(QAccessible::Graphic) << "Current line width" << false;
        QTest::addRow("Oval") << "Button13" << int(QAccessible::RadioButton) << "Oval" << true;
        QTest::addRow("rule") << "" << int(QAccessible::Separator) << "" << false;
        QTest::addRow("save") << "Button1" << int(QAccessible::Button) << "save" << true;
    }
    void controlsHaveRolesNamesAndActions()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, presses);
        FormFixture f;
        QWidget* widget = control.isEmpty()         ? f.toolbar().findChild<QFrame*>()
                          : control == "Form1" ? f.form.get()
                                               : f.form->findChild<QWidget*>(control);
        QVERIFY(widget);
        QAccessibleInterface* iface = Accessible(widget);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(Actions(iface).contains(QAccessibleActionInterface::pressAction()), presses);
    }

    // Every node a screen reader can reach has a role and a name, and every button an action.
    void theWholeTreeIsNamed()
    {
        FormFixture f;
        QStringList faults;
        int nodes = 0;
        std::function<void(QAccessibleInterface*, const QString&)> walk =
            [&](QAccessibleInterface* iface, const QString& path) {
                ++nodes;
                const QString name = iface->text(QAccessible::Name);
                const QAccessible::Role role = iface->role();
                const QString here = path + '/' + (name.isEmpty() ? QStringLiteral("?") : name);
                // Only a plain container may go without a role of its own.
                if (role == QAccessible::NoRole || (role == QAccessible::Client && iface->childCount() == 0))
                    faults << here + " has no role of its own";
                if (name.isEmpty() && role != QAccessible::Separator)
                    faults << here + " has no name";
                const bool acts = role == QAccessible::Button || role == QAccessible::PushButton
                                  || role == QAccessible::RadioButton || role == QAccessible::ListItem;
                if (acts && !Actions(iface).contains(QAccessibleActionInterface::pressAction()))
                    faults << here + " cannot be pressed";
                for (int i = 0; i < iface->childCount(); ++i)
                    walk(iface->child(i), here);
            };
        walk(Accessible(f.form.get()), QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // The window, the canvas, the strip and its 14 entries, the panel, the palette and its 16
        // colours, the swatch, the two press areas and the sample line.
        QCOMPARE(nodes, 39);
    }

    // Whatever a screen reader does to a tool's button chooses that tool, as a click does.
    void aScreenReaderChoosesTools()
    {
        FormFixture f;
        for (const int index : {13, 4, 4}) {
            QAccessibleInterface* button = Accessible(f.toolbar().Button(index));
            const QStringList actions = Actions(button);
            QVERIFY(!actions.isEmpty());
            for (const QString& action : actions)
                if (action != QAccessibleActionInterface::setFocusAction())
                    button->actionInterface()->doAction(action);
            QCOMPARE(int(f.state().tool), index == 13 ? 9 : 1);
            for (int i = 1; i <= Toolbar::ButtonCount; ++i)
                QCOMPARE(f.toolbar().Value(i), int(i == index));
            QVERIFY(button->state().checked);
        }
    }

    void thePaletteListsItsColours()
    {
        FormFixture f;
        QAccessibleInterface* palette = Accessible(f.form->ui().Picture2);
        QCOMPARE(palette->childCount(), 16);
        const QStringList expected{"Black",      "Blue",        "Green",       "Cyan",
                                   "Red",        "Magenta",     "Dark yellow", "Light grey",
                                   "Dark grey",  "Bright blue", "Bright green", "Bright cyan",
                                   "Bright red", "Bright magenta", "Yellow",   "White"};
        for (int i = 0; i < 16; ++i) {
            QAccessibleInterface* cell = palette->child(i);
            QCOMPARE(cell->role(), QAccessible::ListItem);
            QCOMPARE(cell->text(QAccessible::Name), expected[i]);
            QCOMPARE(cell->parent(), palette);
            QCOMPARE(palette->indexOfChild(cell), i);
            QCOMPARE(palette->child(i), cell); // the same item each time it is asked for
            const QRect onScreen = cell->rect();
            QCOMPARE(palette->childAt(onScreen.center().x(), onScreen.center().y()), cell);
        }
        // Pressed by a screen reader, a colour is picked as by a press on it.
        palette->child(13)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.form->ui().Shape1->FillColor(), QBColor(13));
        QCOMPARE(Accessible(f.form->ui().Shape1)->text(QAccessible::Description), QStringLiteral("Bright magenta"));
    }

    void theFocusedColourIsTheFocusChild()
    {
        FormFixture f;
        QAccessibleInterface* palette = Accessible(f.form->ui().Picture2);
        QVERIFY(!palette->focusChild());
        FocusPalette(f, 0);
        QTest::keyClick(f.form->ui().Picture2, Qt::Key_Down);
        QAccessibleInterface* focused = palette->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Green"));
        QVERIFY(focused->state().focused);
        QVERIFY(!palette->child(0)->state().focused);
    }

    void pressAreasActForAScreenReader()
    {
        FormFixture f;
        const Form1::Controls& ui = f.form->ui();
        Accessible(ui.Image1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.dialogs.colourStarts.size(), 1);
        Accessible(ui.Linewidth)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(ui.mnupt->isVisible());
        ui.pt[3]->trigger();
        ui.mnupt->hide();
        QCOMPARE(Accessible(ui.Line1)->text(QAccessible::Description), QStringLiteral("3 pixels"));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
