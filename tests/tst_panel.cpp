#include "FormFixture.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"

#include <QAction>
#include <QMenu>

namespace {

// The centre of a palette cell, in the palette's twips.
QPointF Cell(int i) { return QPointF(330 * (i % 2) + 165, 180 * (i / 2) + 90); }

} // namespace

class TestPanel : public QObject {
    Q_OBJECT

    static Colour Swatch(const FormFixture& f) { return f.form->ui().Shape1->FillColor(); }

    static QList<int> Checked(const FormFixture& f)
    {
        QList<int> checked;
        for (int i = 1; i <= 8; ++i)
            if (f.form->ui().pt[std::size_t(i)]->isChecked())
                checked << i;
        return checked;
    }

private slots:
    void palettePick_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("button");
        QTest::addRow("cell 1, blue") << 1 << 1;
        QTest::addRow("cell 4, red, right button") << 4 << 2;
        QTest::addRow("cell 12, bright red, middle") << 12 << 4;
        QTest::addRow("cell 15, white") << 15 << 1;
        QTest::addRow("cell 6, dark yellow") << 6 << 1;
    }
    void palettePick()
    {
        QFETCH(int, cell);
        QFETCH(int, button);
        FormFixture f;
        const QPointF at = Cell(cell);
        f.form->Picture2_MouseDown(std::int16_t(button), 1, float(at.x()), float(at.y()));
        QCOMPARE(Swatch(f), QBColor(cell));
        QCOMPARE(f.surface().ForeColor(), QBColor(cell));
        QCOMPARE(f.form->cd().Color, QBColor(cell));
    }

    void pressBelowTheCellsPicksTheBackground()
    {
        FormFixture f;
        f.form->Picture2_MouseDown(1, 0, 200, 1500);
        const Colour background = FromQColor(f.form->ui().Picture2->palette().color(QPalette::Window));
        QCOMPARE(Swatch(f), background);
        QCOMPARE(f.surface().ForeColor(), background);
    }

    void realClickOnTheRedCell()
    {
        FormFixture f;
        // Bright red, cell 12: column 0, row 6, 22 x 12 pixels each.
        QTest::mouseClick(f.form->ui().Picture2, Qt::LeftButton, {}, QPoint(11, 6 * 12 + 6));
        QCOMPARE(Swatch(f), QBColor(12));
        f.Choose(Tools::Draw);
        f.Drag({{10, 10}, {50, 10}});
        QCOMPARE(f.surface().Point(30, 10), QBColor(12));
    }

    void colourDialogStartsFromTheLastPaletteColour()
    {
        FormFixture f;
        f.form->Picture2_MouseDown(1, 0, float(Cell(2).x()), float(Cell(2).y()));
        QList<int> flagsShown;
        f.dialogs.whileShown = [&] { flagsShown << f.form->cd().Flags; };
        f.dialogs.colours.push_back(QColor(10, 20, 30));
        QTest::mouseClick(f.form->ui().Image1, Qt::LeftButton);
        QCOMPARE(f.dialogs.colourStarts, QList<QColor>{ToQColor(QBColor(2))});
        QCOMPARE(flagsShown, QList<int>{3});
        QCOMPARE(f.form->cd().Flags, 4);
        QCOMPARE(Swatch(f), RGB(10, 20, 30));
        QCOMPARE(f.surface().ForeColor(), RGB(10, 20, 30));
        // The next dialog starts from the chosen colour.
        f.form->Image1_Click();
        QCOMPARE(f.dialogs.colourStarts.last(), QColor(10, 20, 30));
    }

    void cancelChangesNothing()
    {
        FormFixture f;
        f.form->Picture2_MouseDown(1, 0, float(Cell(4).x()), float(Cell(4).y())); // red
        f.form->Image1_Click(); // cancelled
        QCOMPARE(Swatch(f), QBColor(4));
        QCOMPARE(f.surface().ForeColor(), QBColor(4));
        QCOMPARE(f.form->cd().Flags, 4);
        // Blue picked up from the canvas, then the dialog, started from red, cancelled.
        f.surface().Line(0, 0, 50, 50, RGB(0, 0, 255), Surface::LineKind::FilledBox);
        f.Choose(Tools::PickUpColour);
        f.form->Picture1_MouseDown(1, 0, 20, 20);
        f.form->Picture1_MouseMove(1, 0, 25, 25);
        f.form->Image1_Click();
        QCOMPARE(f.dialogs.colourStarts.last(), ToQColor(QBColor(4)));
        QCOMPARE(Swatch(f), RGB(0, 0, 255));
        QCOMPARE(f.surface().ForeColor(), RGB(0, 0, 255));
    }

    void lineWidthMenu()
    {
        FormFixture f;
        QMenu* menu = f.form->ui().mnupt;
        QCOMPARE(menu->title(), QStringLiteral("ptsizes"));
        QCOMPARE(menu->actions().size(), 8);
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(f.form->ui().pt[std::size_t(i)]->text(), QStringLiteral("%1pt").arg(i));
        QVERIFY(Checked(f).isEmpty());
        QCOMPARE(f.form->ui().Line1->BorderWidth(), 1);

        // A press with any button pops the menu up at the pointer.
        QTest::mousePress(f.form->ui().Linewidth, Qt::RightButton, {}, QPoint(20, 6));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), f.form->ui().Linewidth->mapToGlobal(QPoint(20, 6)));
        f.form->ui().pt[5]->trigger();
        menu->hide();
        QTest::mouseRelease(f.form->ui().Linewidth, Qt::RightButton, {}, QPoint(20, 6));
        QCOMPARE(f.form->ui().Line1->BorderWidth(), 5);
        QCOMPARE(f.surface().DrawWidth(), std::int16_t(5));
        QCOMPARE(Checked(f), QList<int>{5});

        f.form->ui().pt[2]->trigger();
        QCOMPARE(Checked(f), QList<int>{2});
        QCOMPARE(f.surface().DrawWidth(), std::int16_t(2));
        QCOMPARE(f.form->ui().Line1->BorderWidth(), 2);
        // The pressed item again: still the one marked.
        f.form->ui().pt[2]->trigger();
        QCOMPARE(Checked(f), QList<int>{2});

        // Dismissed without a choice: nothing changes.
        f.form->Linewidth_MouseDown(1, 0, 5, 5);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(Checked(f), QList<int>{2});
        QCOMPARE(f.surface().DrawWidth(), std::int16_t(2));
    }

    // Start-up makes none of the width menu; its first use makes it, once, with its items.
    void widthMenuIsMadeAtItsFirstUse_data()
    {
        QTest::addColumn<bool>("press");
        QTest::addColumn<QList<int>>("checked");
        QTest::addRow("a press on the sample line") << true << QList<int>{};
        QTest::addRow("a width chosen") << false << QList<int>{4};
    }
    void widthMenuIsMadeAtItsFirstUse()
    {
        QFETCH(bool, press);
        QFETCH(QList<int>, checked);
        FormFixture f;
        QVERIFY(f.form->findChildren<QMenu*>().isEmpty());
        QVERIFY(f.form->findChildren<QAction*>().isEmpty());
        for (int twice = 0; twice < 2; ++twice) {
            if (press)
                f.form->Linewidth_MouseDown(1, 0, 5, 5);
            else
                f.form->pt_Click(4);
            const QList<QMenu*> menus = f.form->findChildren<QMenu*>();
            QCOMPARE(menus.size(), 1);
            QCOMPARE(menus[0]->objectName(), QStringLiteral("mnupt"));
            QCOMPARE(menus[0]->actions().size(), 8);
            QCOMPARE(menus[0]->isVisible(), press);
            menus[0]->hide();
        }
        QCOMPARE(Checked(f), checked);
        QCOMPARE(f.form->ui().mnupt, f.form->findChild<QMenu*>());
    }

    void drawWidthFeedsTheTools()
    {
        FormFixture f;
        f.form->pt_Click(6);
        f.Choose(Tools::Draw);
        f.Drag({{100, 50}, {200, 50}});
        int across = 0;
        for (int y = 30; y < 70; ++y)
            across += f.surface().Point(150, y) == Black;
        QCOMPARE(across, 6);
        f.Choose(Tools::Square);
        f.Drag({{100, 100}, {200, 200}});
        QCOMPARE(f.surface().Point(150, 97), Black); // the box's top side, 6 wide round y = 100
        QCOMPARE(f.surface().Point(150, 102), Black);
        QCOMPARE(f.surface().Point(150, 103), White);
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
