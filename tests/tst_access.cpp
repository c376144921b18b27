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
        QCOMPARE(Accessible(f.form->ui().Shape1)->text(QAccessible::Description),
                 QStringLiteral("Bright magenta"));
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
