#include "FormFixture.h"

#include <QAbstractButton>

class TestToolStrip : public QObject {
    Q_OBJECT

    static QList<int> Pressed(const Toolbar& toolbar)
    {
        QList<int> pressed;
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            if (toolbar.Value(i) == 1)
                pressed << i;
        return pressed;
    }

private slots:
    void buttonsAndTooltips_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("name"); // what a screen reader says
        QTest::addColumn<bool>("twoState");
        const QStringList tips{"save", "Load", "", "Draw", "Erase", "Fill", "Pick up colour", "paint",
                               "Air brush", "", "Line", "Square", "Oval", "Rectange with round edges"};
        for (int i = 1; i <= 14; ++i)
            QTest::addRow("button %d", i) << i << tips[i - 1] << (i == 14 ? "Rounded rectangle" : tips[i - 1])
                                          << (i > 2 && i != 3 && i != 10);
    }
    void buttonsAndTooltips()
    {
        QFETCH(int, index);
        QFETCH(QString, tooltip);
        QFETCH(QString, name);
        QFETCH(bool, twoState);
        FormFixture f;
        QAbstractButton* button = f.toolbar().Button(index);
        if (tooltip.isEmpty()) {
            QVERIFY(!button); // a separator
            return;
        }
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tooltip);
        QCOMPARE(button->accessibleName(), name);
        QCOMPARE(button->isCheckable(), twoState);
        QCOMPARE(button->size(), QSize(23, 22));
        // Fully visible above the side panel, and the one thing under the pointer there.
        const QRect onForm(button->mapTo(f.form.get(), QPoint()), button->size());
        QVERIFY2(onForm.bottom() < f.form->ui().Frame1->y(), qPrintable(tooltip));
        QVERIFY(f.toolbar().geometry().contains(onForm));
        QCOMPARE(f.form->childAt(onForm.center()), button);
    }

    void buttonsKeepIndexOrderTwoToARow()
    {
        FormFixture f;
        QList<QRect> rects;
        for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14})
            rects << f.toolbar().Button(i)->geometry();
        for (qsizetype i = 0; i + 1 < rects.size(); i += 2) {
            QCOMPARE(rects[i].top(), rects[i + 1].top());
            QVERIFY(rects[i].right() < rects[i + 1].left());
            if (i + 2 < rects.size())
                QVERIFY(rects[i + 2].top() > rects[i].bottom());
        }
    }

    void choosingATool_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("clearsAnchor");
        const int codes[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10};
        for (int i : {4, 5, 6, 7, 8, 9, 11, 12, 13, 14})
            QTest::addRow("button %d", i) << i << codes[i] << (codes[i] >= 7);
    }
    void choosingATool()
    {
        QFETCH(int, index);
        QFETCH(int, tool);
        QFETCH(bool, clearsAnchor);
        FormFixture f;
        f.Choose(Tools::Oval); // Oval first, so that every choice must un-press another button
        f.form->Picture1_MouseDown(1, 0, 30, 40);
        // Through a real click, so that the strip's own flip of the button state comes first.
        QTest::mouseClick(f.toolbar().Button(index), Qt::LeftButton);
        QCOMPARE(int(f.state().tool), tool);
        QCOMPARE(Pressed(f.toolbar()), QList<int>{index});
        QCOMPARE(f.state().anchorX, std::int16_t(clearsAnchor ? 0 : 30));
        QCOMPARE(f.state().anchorY, std::int16_t(clearsAnchor ? 0 : 40));
        // Clicking the pressed tool again keeps it chosen and pressed.
        QTest::mouseClick(f.toolbar().Button(index), Qt::LeftButton);
        QCOMPARE(int(f.state().tool), tool);
        QCOMPARE(Pressed(f.toolbar()), QList<int>{index});
    }

    void noToolAtStart()
    {
        FormFixture f;
        QCOMPARE(int(f.state().tool), 0);
        QVERIFY(Pressed(f.toolbar()).isEmpty());
    }

    void saveAndLoadLeaveTheToolAlone()
    {
        FormFixture f;
        f.Choose(Tools::Fill); // Fill
        for (int index : {1, 2}) {
            QTest::mouseClick(f.toolbar().Button(index), Qt::LeftButton); // dialog cancelled
            QCOMPARE(int(f.state().tool), 3);
            QCOMPARE(Pressed(f.toolbar()), QList<int>{6});
        }
        QCOMPARE(f.dialogs.fileRequests.size(), 2);
    }

    void separatorsChangeNothing()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.form->Toolbar1_ButtonClick(3);
        f.form->Toolbar1_ButtonClick(10);
        QCOMPARE(int(f.state().tool), 1);
        QCOMPARE(Pressed(f.toolbar()), QList<int>{4});
    }
};

QTEST_MAIN(TestToolStrip)
#include "tst_toolstrip.moc"
