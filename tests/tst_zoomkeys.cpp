#include "KeyFixture.h"
#include "ZoomFixture.h"

#include "view/PointerMark.h"

using namespace zoomed;

namespace {

// The control's pixels that show canvas pixel p, through the view as it is now.
QRect BlockOf(const FormFixture& f, QPoint p)
{
    return f.canvas().View().ToWidget(QRect(p, QSize(1, 1)), f.canvas().devicePixelRatioF());
}

// Whether the cross lies round the block, as the pointer mark draws it.
bool CrossRound(const FormFixture& f, const QRect& block)
{
    const QRect around = block.adjusted(-PointerMark::Reach, -PointerMark::Reach, PointerMark::Reach,
                                        PointerMark::Reach);
    const QList<QWidget*> children = f.canvas().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(),
                       [&](const QWidget* w) { return w->isVisible() && w->geometry() == around; });
}

QString Where(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// The zoomed view and the keyboard pointer: the view keeps the pointer in sight as the keys move
// it, and the keys draw what they drew before.
class TestZoomKeys : public QObject {
    Q_OBJECT

private slots:
    // Arrow keys to an edge of the canvas and on past it, a pixel at a time and then ten at a
    // time: after each key the pointer's pixel shows whole, the bars agree with the view, the
    // cross is on the pixel, and the view moved only when the pixel would not have shown.
    void theViewFollowsThePointer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<Qt::Key>("key");
        const std::pair<Qt::Key, const char*> keys[] = {
            {Qt::Key_Right, "right"}, {Qt::Key_Left, "left"}, {Qt::Key_Down, "down"}, {Qt::Key_Up, "up"}};
        for (const int level : {2, 6, 32})
            for (const auto& [key, name] : keys)
                QTest::addRow("%dx, %s", level, name) << level << key;
        QTest::addRow("3x, right") << 3 << Qt::Key_Right;
        QTest::addRow("24x, up") << 24 << Qt::Key_Up;
    }
    void theViewFollowsThePointer()
    {
        QFETCH(int, level);
        QFETCH(Qt::Key, key);
        FormFixture f;
        FocusCanvas(f);
        Type(f, {{Qt::Key_Right}, {Qt::Key_Left}});
        ZoomTo(f, level);
        const QRect view = f.canvas().rect();
        const QList<KeyStroke> strokes = Times(40, {key}) + Times(70, {key, Shift});
        for (int i = 0; i < strokes.size(); ++i) {
            const QPoint before = Offset(f);
            const QPoint was = f.canvas().Keys().Position();
            const QRect wouldShow = BlockOf(f, was + (key == Qt::Key_Right ? QPoint(1, 0)
                                                      : key == Qt::Key_Left ? QPoint(-1, 0)
                                                      : key == Qt::Key_Down ? QPoint(0, 1)
                                                                            : QPoint(0, -1))
                                                        * (strokes[i].modifiers & Shift ? 10 : 1));
            Type(f, {strokes[i]});
            const QPoint p = f.canvas().Keys().Position();
            const QRect block = BlockOf(f, p);
            const QString step = QStringLiteral("key %1: pixel (%2, %3) at %4 in %5")
                                     .arg(i)
                                     .arg(p.x())
                                     .arg(p.y())
                                     .arg(Where(block), Where(view));
            QVERIFY2(view.contains(block), qPrintable(step));
            QVERIFY2(CrossRound(f, block), qPrintable(step));
            const ViewTransform v = f.canvas().View();
            QCOMPARE(Offset(f), QPoint(int(-v.origin.x()), int(-v.origin.y())));
            if (p != was && view.contains(wouldShow.adjusted(-PointerMark::Reach, -PointerMark::Reach,
                                                             PointerMark::Reach, PointerMark::Reach)))
                QVERIFY2(Offset(f) == before, qPrintable(step + " scrolled needlessly"));
        }
        // The keys went past the canvas's edge, and the view shows that edge.
        const QPoint last = f.canvas().Keys().Position();
        QVERIFY(last.x() == 0 || last.x() == 639 || last.y() == 0 || last.y() == 479);
        QVERIFY(f.canvas().View().scale == level);
    }

    // A scroll brings the pixel just into view, the margin round it kept: not a page further.
    void theViewMovesAsLittleAsItCan()
    {
        FormFixture f;
        FocusCanvas(f);
        Type(f, {{Qt::Key_Right}, {Qt::Key_Left}});
        ZoomTo(f, 8);
        const QRect view = f.canvas().rect();
        for (int i = 0; i < 200 && BlockOf(f, f.canvas().Keys().Position() + QPoint(1, 0)).right()
                                       + PointerMark::Reach <= view.right();
             ++i)
            Type(f, {{Qt::Key_Right}});
        const QPoint before = Offset(f);
        Type(f, {{Qt::Key_Right}});
        const QRect block = BlockOf(f, f.canvas().Keys().Position());
        QVERIFY(Offset(f).x() > before.x());
        QVERIFY(Offset(f).x() <= before.x() + 8 + 1);
        QCOMPARE(Offset(f).y(), before.y());
        QVERIFY2(view.right() - block.right() >= PointerMark::Reach - 1
                     && view.right() - block.right() <= PointerMark::Reach + 1,
                 qPrintable(Where(block)));
    }

    // A keyboard drag that runs out of the part shown draws what the mouse draws along the
    // same canvas path at 1:1, with the same handler calls.
    void aDragPastTheEdgeDrawsAsTheMouse_data()
    {
        QTest::addColumn<Tools::Code>("tool");
        for (const Tools::Code tool : {Tools::Draw, Tools::Line, Tools::Square, Tools::Paint})
            QTest::addRow("%s", ToolName(tool).constData()) << tool;
    }
    void aDragPastTheEdgeDrawsAsTheMouse()
    {
        QFETCH(Tools::Code, tool);
        FormFixture keys, mouse;
        for (FormFixture* f : {&keys, &mouse})
            f->Choose(tool);
        FocusCanvas(keys);
        Type(keys, {{Qt::Key_Right}, {Qt::Key_Left}});
        ZoomTo(keys, 12);
        const QPoint start = keys.canvas().Keys().Position();
        QList<QPoint> path{start};
        const auto go = [&](int n, KeyStroke k, QPoint step) {
            for (int i = 0; i < n; ++i) {
                Type(keys, {k});
                path << path.last() + step;
            }
        };
        CanvasCalls keyCalls(keys.canvas()), mouseCalls(mouse.canvas());
        Type(keys, {{Qt::Key_Space}});
        go(50, {Qt::Key_Right}, QPoint(1, 0));
        go(4, {Qt::Key_Down, Shift}, QPoint(0, 10));
        go(30, {Qt::Key_Left}, QPoint(-1, 0));
        Type(keys, {{Qt::Key_Space}});
        QCOMPARE(keys.canvas().Keys().Position(), path.last());
        QVERIFY(Offset(keys) != QPoint());
        QVERIFY(!keys.canvas().rect().contains(BlockOf(keys, start)));

        // Through the canvas's signals, as the mouse's moves reach the window.
        Canvas& c = mouse.canvas();
        emit c.MouseDown(1, 0, float(path.first().x()), float(path.first().y()));
        for (int i = 1; i < path.size(); ++i)
            emit c.MouseMove(1, i > 50 && i <= 54 ? 1 : 0, float(path[i].x()), float(path[i].y()));
        emit c.MouseUp(1, 0, float(path.last().x()), float(path.last().y()));
        QCOMPARE(keyCalls.list, mouseCalls.list);
        QCOMPARE(keys.surface().Image(), mouse.surface().Image());
    }

    // A zoom key zooms about the keyboard pointer while it shows, and brings it back into view
    // when the bars had taken it out.
    void zoomKeysZoomAboutThePointer()
    {
        FormFixture f;
        FocusCanvas(f);
        Type(f, Times(12, {Qt::Key_Right, Shift}) + Times(9, {Qt::Key_Up, Shift}));
        const QPoint p = f.canvas().Keys().Position();
        const QPointF centre = QRectF(BlockOf(f, p)).center();
        f.form->ZoomKey(1);
        QCOMPARE(f.form->Zoom(), 2);
        const QPointF now = QRectF(BlockOf(f, p)).center();
        QVERIFY2(std::abs(now.x() - centre.x()) <= 1 && std::abs(now.y() - centre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
        ScrollTo(f, QPoint());
        QVERIFY(!f.canvas().rect().contains(BlockOf(f, p)));
        f.form->ZoomKey(1);
        QVERIFY(f.canvas().rect().contains(BlockOf(f, p)));
        QCOMPARE(f.canvas().Keys().Position(), p);
    }
};

QTEST_MAIN(TestZoomKeys)
#include "tst_zoomkeys.moc"
