#include "FormFixture.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFrame>
#include <QMenu>

// What a screen reader learns of the window's controls, and what it can do with them.
class TestAccess : public QObject {
    Q_OBJECT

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
        QTest::addRow("rounded rectangle") << "Button14" << int(QAccessible::RadioButton) << "Rounded rectangle" << true;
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

    void theWholeTreeIsNamed_data()
    {
        QTest::addColumn<bool>("menuOpen");
        QTest::addColumn<int>("nodes");
        // The window, the canvas, the strip and its 14 entries, the panel, the palette and its 16
        // colours, the swatch, the two press areas, the sample line and the two scroll bars,
        // hidden until the canvas is zoomed...
        QTest::addRow("width menu closed") << false << 41;
        // ...and the open width menu with its eight items.
        QTest::addRow("width menu open") << true << 50;
    }

    // Every node a screen reader can reach has a role and a name, and every button an action.
    void theWholeTreeIsNamed()
    {
        QFETCH(bool, menuOpen);
        QFETCH(int, nodes);
        FormFixture f;
        if (menuOpen) {
            f.form->Linewidth_MouseDown(1, 0, 5, 5);
            QTRY_VERIFY(f.form->ui().mnupt->isVisible());
        }
        QStringList faults;
        int walked = 0;
        std::function<void(QAccessibleInterface*, const QString&)> walk =
            [&](QAccessibleInterface* iface, const QString& path) {
                ++walked;
                const QString name = iface->text(QAccessible::Name);
                const QAccessible::Role role = iface->role();
                const QString here = path + '/' + (name.isEmpty() ? QStringLiteral("?") : name);
                // Only a plain container may go without a role of its own.
                if (role == QAccessible::NoRole || (role == QAccessible::Client && iface->childCount() == 0))
                    faults << here + " has no role of its own";
                if (name.isEmpty() && role != QAccessible::Separator)
                    faults << here + " has no name";
                const bool acts = role == QAccessible::Button || role == QAccessible::PushButton
                                  || role == QAccessible::RadioButton || role == QAccessible::ListItem
                                  || role == QAccessible::MenuItem;
                if (acts && !Actions(iface).contains(QAccessibleActionInterface::pressAction()))
                    faults << here + " cannot be pressed";
                for (int i = 0; i < iface->childCount(); ++i) {
                    QAccessibleInterface* child = iface->child(i);
                    // A reader climbs back up the way it came down.
                    if (child->parent() != iface || iface->indexOfChild(child) != i)
                        faults << here + QStringLiteral(": child %1 does not lead back").arg(i);
                    walk(child, here);
                }
            };
        walk(Accessible(f.form.get()), QString());
        f.form->ui().mnupt->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QCOMPARE(walked, nodes);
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
        // Named for what they show: 0x000080 is navy, 0x008080 olive, 0x00FF00 green.
        const QStringList expected{"Black", "Navy", "Dark green", "Teal",   "Maroon", "Purple",
                                   "Olive", "Silver", "Grey",     "Blue",   "Green",  "Cyan",
                                   "Red",   "Magenta", "Yellow",  "White"};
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
        QCOMPARE(Accessible(f.form->ui().Shape1)->text(QAccessible::Description),
                 QStringLiteral("Magenta"));
    }

    void theDrawingColoursCellIsSelected_data()
    {
        QTest::addColumn<int>("way"); // 0 a palette press, 1 the colour dialog, 2 the pick-up tool
        QTest::addColumn<QColor>("colour"); // none: the dialog is cancelled
        QTest::addColumn<int>("chosen");    // the cell selected after, -1 for none
        QTest::addRow("palette press") << 0 << ToQColor(QBColor(1)) << 1;
        QTest::addRow("dialog, a palette colour") << 1 << ToQColor(QBColor(3)) << 3;
        QTest::addRow("dialog, a colour of no cell") << 1 << QColor(1, 2, 3) << -1;
        QTest::addRow("dialog cancelled") << 1 << QColor() << 12;
        QTest::addRow("pick-up, a palette colour") << 2 << ToQColor(QBColor(6)) << 6;
        QTest::addRow("pick-up, a colour of no cell") << 2 << QColor(200, 100, 50) << -1;
    }

    // The cell of the drawing colour is the selected one, however the colour was chosen.
    void theDrawingColoursCellIsSelected()
    {
        QFETCH(int, way);
        QFETCH(QColor, colour);
        QFETCH(int, chosen);
        FormFixture f;
        QAccessibleInterface* palette = Accessible(f.form->ui().Picture2);
        const auto selected = [palette] {
            QList<int> cells;
            for (int i = 0; i < palette->childCount(); ++i) {
                const QAccessible::State s = palette->child(i)->state();
                if (!s.selectable)
                    return QList<int>{-2};
                if (s.selected)
                    cells << i;
            }
            return cells;
        };
        QCOMPARE(selected(), QList<int>{0}); // black, at start
        palette->child(12)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(selected(), QList<int>{12});

        const Colour c = colour.isValid() ? FromQColor(colour) : NoColour;
        if (way == 0) {
            palette->child(chosen)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (way == 1) {
            f.dialogs.colours.push_back(colour.isValid() ? std::optional(colour) : std::nullopt);
            f.form->Image1_Click();
        } else {
            f.surface().Line(0, 0, 50, 50, c, Surface::LineKind::FilledBox);
            f.Choose(Tools::PickUpColour);
            f.Drag({{20, 20}, {25, 25}});
        }
        QCOMPARE(f.form->ui().Shape1->FillColor(), colour.isValid() ? c : QBColor(12));
        QCOMPARE(selected(), chosen < 0 ? QList<int>{} : QList<int>{chosen});
    }

    // While it is open, the width menu is a menu of the window, its items named as they show
    // and checked as they show.
    void theWidthMenuIsInTheTreeWhileOpen()
    {
        FormFixture f;
        const Form1::Controls& ui = f.form->ui();
        QAccessibleInterface* window = Accessible(f.form.get());
        const int controls = window->childCount();
        f.form->pt_Click(5);
        f.form->Linewidth_MouseDown(1, 0, 5, 5);
        QTRY_VERIFY(ui.mnupt->isVisible());
        QCOMPARE(window->childCount(), controls + 1);
        QAccessibleInterface* menu = window->child(controls);
        QVERIFY(menu);
        QCOMPARE(menu->object(), ui.mnupt);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Line width"));
        QCOMPARE(menu->parent(), window);
        QCOMPARE(window->indexOfChild(menu), controls);
        QCOMPARE(menu->childCount(), 8);
        for (int i = 0; i < 8; ++i) {
            QAccessibleInterface* item = menu->child(i);
            QCOMPARE(item->role(), QAccessible::MenuItem);
            QCOMPARE(item->text(QAccessible::Name), QStringLiteral("%1pt").arg(i + 1));
            QVERIFY(item->state().checkable);
            QCOMPARE(bool(item->state().checked), i == 4);
            QCOMPARE(item->parent(), menu);
            QCOMPARE(menu->indexOfChild(item), i);
            QCOMPARE(menu->child(i), item); // the same item each time it is asked for
            const QRect onScreen = item->rect();
            QCOMPARE(menu->childAt(onScreen.center().x(), onScreen.center().y()), item);
        }
        // The keyboard's item is the focused one, the child Qt tells screen readers of.
        QTest::keyClick(ui.mnupt, Qt::Key_Down);
        QCOMPARE(menu->focusChild(), menu->child(0));
        QVERIFY(menu->child(0)->state().focused);

        // Pressed by a screen reader, an item chooses its width and the menu closes, as a click.
        menu->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!ui.mnupt->isVisible());
        QCOMPARE(window->childCount(), controls);
        QCOMPARE(f.surface().DrawWidth(), std::int16_t(3));
        QCOMPARE(Accessible(ui.Line1)->text(QAccessible::Description), QStringLiteral("3 pixels"));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(bool(menu->child(i)->state().checked), i == 2);
    }

    void dialogsOpenOnceTheActionHasReturned_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addRow("save") << "Button1";
        QTest::addRow("Load") << "Button2";
        QTest::addRow("Colour") << "Image1";
        QTest::addRow("Line width") << "Linewidth";
    }

    // A screen reader that waits for its action's answer would stall while a modal dialog is up:
    // the answer comes first, the dialog (or the width menu) after.
    void dialogsOpenOnceTheActionHasReturned()
    {
        QFETCH(QString, control);
        FormFixture f;
        const Form1::Controls& ui = f.form->ui();
        const auto shown = [&] {
            return f.dialogs.fileRequests.size() + f.dialogs.colourStarts.size() + int(ui.mnupt->isVisible());
        };
        QWidget* widget = f.form->findChild<QWidget*>(control);
        QVERIFY(widget);
        Accessible(widget)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shown(), 0);
        QTRY_COMPARE(shown(), 1);
        ui.mnupt->hide();
    }

    void theFocusedColourIsTheFocusChild()
    {
        FormFixture f;
        QAccessibleInterface* palette = Accessible(f.form->ui().Picture2);
        QVERIFY(!palette->focusChild());
        f.FocusPalette(0);
        QTest::keyClick(f.form->ui().Picture2, Qt::Key_Down);
        QAccessibleInterface* focused = palette->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Dark green"));
        QVERIFY(focused->state().focused);
        QVERIFY(!palette->child(0)->state().focused);
    }

    void pressAreasActForAScreenReader()
    {
        FormFixture f;
        const Form1::Controls& ui = f.form->ui();
        Accessible(ui.Image1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(f.dialogs.colourStarts.size(), 1);
        Accessible(ui.Linewidth)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(ui.mnupt->isVisible());
        ui.pt[3]->trigger();
        ui.mnupt->hide();
        QCOMPARE(Accessible(ui.Line1)->text(QAccessible::Description), QStringLiteral("3 pixels"));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
