#include "KeyFixture.h"

namespace {

// What the mouse does over the canvas: a press, a move with the button held, or a release,
// with the modifiers held.
struct MouseStep {
    QTest::MouseAction action;
    QPoint at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A gesture made with the keys on the canvas, and the same gesture made with the mouse over
// the same pixels.
struct Gesture {
    QList<KeyStroke> keys;
    QList<MouseStep> mouse;
};

// From the middle of the canvas: right a pixel at a time, then in steps of ten with Shift, then
// down and back left a pixel; let go with the modifiers given.
Gesture Drag(Qt::KeyboardModifiers atRelease)
{
    using M = QTest::MouseAction;
    return {{{Qt::Key_Space}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right, Shift},
             {Qt::Key_Down, Shift}, {Qt::Key_Down, Shift}, {Qt::Key_Down}, {Qt::Key_Left},
             {Qt::Key_Space, atRelease}},
            {{M::MousePress, {320, 240}}, {M::MouseMove, {321, 240}}, {M::MouseMove, {322, 240}},
             {M::MouseMove, {332, 240}, Shift}, {M::MouseMove, {332, 250}, Shift},
             {M::MouseMove, {332, 260}, Shift}, {M::MouseMove, {332, 261}},
             {M::MouseMove, {331, 261}}, {M::MouseRelease, {331, 261}, atRelease}}};
}

Gesture Click(Qt::Key key)
{
    return {{{key}},
            {{QTest::MousePress, {320, 240}}, {QTest::MouseRelease, {320, 240}}}};
}

// A red block under the drag's later half, so that Fill and Pick up colour find two colours.
void Prepare(FormFixture& f)
{
    f.form->pt_Click(3);
    f.surface().Line(325, 235, 340, 265, RGB(255, 0, 0), Surface::LineKind::FilledBox);
    // The block is no part of the gesture's step.
    f.form->document().EndStep();
}

void Play(const FormFixture& f, const QList<MouseStep>& steps)
{
    for (const MouseStep& s : steps)
        QTest::mouseEvent(s.action, &f.canvas(), s.action == QTest::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          s.modifiers, s.at);
}

QString Preview(const FormFixture& f)
{
    return QStringLiteral("line %1, shape %2").arg(f.canvas().onfly2.Visible).arg(f.canvas().onfly.Visible);
}

} // namespace

// What the keyboard draws on the canvas, tool by tool, against what the mouse draws.
class TestKeyDrawing : public QObject {
    Q_OBJECT

private slots:
    void keysDrawAsTheMouseDraws_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("draws");
        for (const Tools::ToolInfo& info : Tools::Table) {
            const QByteArray name = ToolName(info.code);
            QTest::addRow("%s, drag", name.constData()) << info.code << "drag" << true;
            // A click draws nothing but a fill.
            QTest::addRow("%s, Enter", name.constData()) << info.code << "Enter" << (info.code == Tools::Fill);
            if (Tools::IsShape(info.code)) {
                QTest::addRow("%s, Shift at the release", name.constData()) << info.code << "drag, Shift" << true;
                QTest::addRow("%s, Ctrl at the release", name.constData()) << info.code << "drag, Ctrl" << true;
            }
        }
        QTest::addRow("Fill, keypad Enter") << Tools::Fill << "keypad Enter" << true;
    }
    void keysDrawAsTheMouseDraws()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(QString, gesture);
        QFETCH(bool, draws);
        const Gesture g = gesture == "drag"           ? Drag(Qt::NoModifier)
                          : gesture == "drag, Shift"  ? Drag(Qt::ShiftModifier)
                          : gesture == "drag, Ctrl"   ? Drag(Qt::ControlModifier)
                          : gesture == "keypad Enter" ? Click(Qt::Key_Enter)
                                                      : Click(Qt::Key_Return);
        FixedRandom keyDots({0.1f, 0.7f, 0.35f, 0.95f, 0.5f}), mouseDots({0.1f, 0.7f, 0.35f, 0.95f, 0.5f});
        FormFixture keys, mouse;
        keys.form->UseRandomSource(keyDots);
        mouse.form->UseRandomSource(mouseDots);
        for (FormFixture* f : {&keys, &mouse}) {
            Prepare(*f);
            f->Choose(tool);
        }
        const QImage prepared = keys.surface().Image().copy();
        CanvasCalls keyCalls(keys.canvas()), mouseCalls(mouse.canvas());
        FocusCanvas(keys);
        Type(keys, g.keys);
        Play(mouse, g.mouse);

        QCOMPARE(keyCalls.list, mouseCalls.list);
        QCOMPARE(keys.surface().Image(), mouse.surface().Image());
        QCOMPARE(keys.surface().ForeColor(), mouse.surface().ForeColor());
        QCOMPARE(Preview(keys), Preview(mouse));
        QCOMPARE(keys.state().anchorX, mouse.state().anchorX);
        QCOMPARE(keys.state().anchorY, mouse.state().anchorY);
        QCOMPARE(keys.surface().Image() != prepared || keys.surface().ForeColor() != Black, draws);
        // A change of the picture is one step, as the mouse's.
        if (keys.surface().Image() != prepared) {
            keys.form->Undo();
            QCOMPARE(keys.surface().Image(), prepared);
        }
    }

    void theModifierAtTheReleaseDecides_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("atRelease");
        QTest::addColumn<bool>("circle");
        QTest::addRow("none: the ellipse") << Qt::KeyboardModifiers() << false;
        QTest::addRow("Shift: the circle") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::addRow("Ctrl: the circle") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    }
    // An oval dragged from the middle 40 across and 20 down, let go with or without a modifier.
    void theModifierAtTheReleaseDecides()
    {
        QFETCH(Qt::KeyboardModifiers, atRelease);
        QFETCH(bool, circle);
        FormFixture f;
        f.Choose(Tools::Oval);
        FocusCanvas(f);
        Type(f, {{Qt::Key_Space}});
        Type(f, Times(4, {Qt::Key_Right, Shift}));
        Type(f, Times(20, {Qt::Key_Down}));
        Type(f, {{Qt::Key_Space, atRelease}});
        Surface expected(QSize(640, 480));
        if (circle)
            expected.Circle(340, 250, 10);
        else
            expected.Arc(320, 240, 360, 260);
        QCOMPARE(f.surface().Image(), expected.Image());
    }

    void escapeLetsGoWhereThePressWas_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        QTest::addColumn<QString>("leaves");
        for (const Tools::ToolInfo& info : Tools::Table)
            QTest::addRow("%s", ToolName(info.code).constData())
                << info.code
                // A figure is given up; a stroke keeps what it drew; a fill fills at the press.
                << (Tools::IsShape(info.code) ? "nothing" : info.code == Tools::Fill ? "a click" : "the drag");
    }
    void escapeLetsGoWhereThePressWas()
    {
        QFETCH(Tools::Code, tool);
        QFETCH(QString, leaves);
        FixedRandom keyDots({0.2f, 0.9f, 0.4f}), expectedDots({0.2f, 0.9f, 0.4f});
        FormFixture f, expected;
        f.form->UseRandomSource(keyDots);
        expected.form->UseRandomSource(expectedDots);
        for (FormFixture* w : {&f, &expected}) {
            Prepare(*w);
            w->Choose(tool);
        }
        const QImage prepared = f.surface().Image().copy();
        CanvasCalls calls(f.canvas());
        FocusCanvas(f);
        Type(f, {{Qt::Key_Space}, {Qt::Key_Right, Shift}, {Qt::Key_Down, Shift}, {Qt::Key_Escape}});
        QCOMPARE(calls.list, (QStringList{"down 1 0 320 240", "move 1 1 330 240", "move 1 1 330 250",
                                          "up 1 0 320 240"}));
        QCOMPARE(f.canvas().Keys().Position(), QPoint(320, 240));
        QVERIFY(!f.canvas().Keys().Pressed());
        if (leaves == "the drag")
            expected.Drag({{320, 240}, {330, 240}, {330, 250}}, 1, 1);
        else if (leaves == "a click")
            expected.Drag({{320, 240}});
        QCOMPARE(f.surface().Image(), expected.surface().Image());
        QCOMPARE(f.surface().ForeColor(), expected.surface().ForeColor());
        QCOMPARE(Preview(f), QStringLiteral("line 0, shape 0"));
        QCOMPARE(f.state().anchorX, expected.state().anchorX);
        QCOMPARE(f.state().anchorY, expected.state().anchorY);
        if (leaves == "nothing")
            QCOMPARE(f.surface().Image(), prepared);
        // Escape with the button up is none of the canvas's business.
        Type(f, {{Qt::Key_Escape}});
        QCOMPARE(calls.list.size(), 4);
    }
};

QTEST_MAIN(TestKeyDrawing)
#include "tst_keydrawing.moc"
