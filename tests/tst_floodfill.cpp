#include "Ascii.h"
#include "Patterns.h"
#include "surface/FloodFill.h"
#include "surface/Surface.h"

#include <QTest>

#include <functional>
#include <queue>

Q_DECLARE_METATYPE(std::function<QImage(int, int)>)

namespace {

constexpr QRgb Red = 0xFFFF0000;

// The plain pixel-by-pixel fill the span fill must agree with.
QRect ReferenceFill(QImage& image, const QRect& area, QPoint seed, QRgb fill)
{
    const QRgb old = image.pixel(seed);
    if (old == fill)
        return {};
    QRect changed;
    std::queue<QPoint> todo;
    todo.push(seed);
    image.setPixel(seed, fill);
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop();
        changed |= QRect(p, QSize(1, 1));
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (area.contains(q) && image.pixel(q) == old) {
                image.setPixel(q, fill);
                todo.push(q);
            }
        }
    }
    return changed;
}

} // namespace

class TestFloodFill : public QObject {
    Q_OBJECT

private slots:
    void agreesWithReference_data()
    {
        QTest::addColumn<std::function<QImage(int, int)>>("pattern");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("seed");
        using patterns::Blank;
        const auto noise = [](double share, std::uint32_t seed) {
            return [=](int w, int h) { return patterns::Noise(w, h, share, seed); };
        };
        QTest::addRow("blank") << std::function(Blank) << QSize(37, 23) << QPoint(11, 7);
        QTest::addRow("blank, seed at a corner") << std::function(Blank) << QSize(16, 16) << QPoint(15, 15);
        QTest::addRow("serpentine rows") << std::function(patterns::SerpentineRows) << QSize(41, 30) << QPoint(0, 0);
        QTest::addRow("serpentine rows, seed at the end") << std::function(patterns::SerpentineRows) << QSize(40, 31) << QPoint(39, 30);
        QTest::addRow("serpentine columns") << std::function(patterns::SerpentineColumns) << QSize(33, 25) << QPoint(0, 12);
        QTest::addRow("serpentine columns, middle") << std::function(patterns::SerpentineColumns) << QSize(34, 24) << QPoint(16, 5);
        QTest::addRow("lattice") << std::function(patterns::Lattice) << QSize(31, 21) << QPoint(1, 1);
        QTest::addRow("lattice, even size") << std::function(patterns::Lattice) << QSize(32, 22) << QPoint(3, 0);
        for (const std::uint32_t seed : {1u, 2u, 3u, 4u})
            QTest::addRow("30%% noise, seed %u", seed) << std::function(noise(0.3, seed)) << QSize(64, 48) << QPoint(10, 10);
        QTest::addRow("55%% noise") << std::function(noise(0.55, 9)) << QSize(64, 48) << QPoint(32, 24);
        // Rows wide enough for runs that span several four-pixel steps and ragged ends.
        QTest::addRow("15%% noise, wide") << std::function(noise(0.15, 5)) << QSize(203, 61) << QPoint(101, 30);
        QTest::addRow("lattice, wide") << std::function(patterns::Lattice) << QSize(130, 12) << QPoint(127, 11);
    }
    void agreesWithReference()
    {
        QFETCH(std::function<QImage(int, int)>, pattern);
        QFETCH(QSize, size);
        QFETCH(QPoint, seed);
        QImage ours = pattern(size.width(), size.height());
        if (ours.pixel(seed) != patterns::Free)
            ours.setPixel(seed, patterns::Free);
        QImage reference = ours.copy();
        const QRect area = ours.rect();
        const QRect changed = FloodFill(ours, area, seed, patterns::Free, Red);
        const QRect expected = ReferenceFill(reference, area, seed, Red);
        QCOMPARE(ours, reference);
        QCOMPARE(changed, expected);
    }

    void staysInsideItsArea()
    {
        QImage image = patterns::Blank(10, 6);
        const QRect area(0, 0, 7, 4);
        QCOMPARE(FloodFill(image, area, QPoint(2, 2), patterns::Free, Red), area);
        QCOMPARE(image.pixel(6, 3), Red);
        QCOMPARE(image.pixel(7, 3), patterns::Free);
        QCOMPARE(image.pixel(6, 4), patterns::Free);
    }

    void nothingToDo()
    {
        QImage image = patterns::Blank(8, 8);
        const QImage before = image.copy();
        QVERIFY(FloodFill(image, image.rect(), QPoint(3, 3), Red, Red).isNull());
        QVERIFY(FloodFill(image, image.rect(), QPoint(3, 3), Red, 0xFF00FF00).isNull()); // seed not red
        QVERIFY(FloodFill(image, image.rect(), QPoint(-1, 3), patterns::Free, Red).isNull());
        QVERIFY(FloodFill(image, image.rect(), QPoint(3, 8), patterns::Free, Red).isNull());
        QCOMPARE(image, before);
    }

    void surfaceFillsWithItsBrush()
    {
        Surface s(QSize(9, 7));
        s.Line(1, 1, 7, 5, std::nullopt, Surface::LineKind::Box);
        s.SetFillColor(RGB(255, 0, 0));
        s.TakeDirty();
        QVERIFY(!s.ExtFloodFill(4, 3, White)); // no brush while the fill style is transparent
        s.SetFillStyle(Surface::Solid);
        QVERIFY(s.ExtFloodFill(4, 3, White));
        COMPARE_ASCII(s.Image(), (QStringList{
                                     ".........",
                                     ".#######.",
                                     ".#rrrrr#.",
                                     ".#rrrrr#.",
                                     ".#rrrrr#.",
                                     ".#######.",
                                     ".........",
                                 }));
        QCOMPARE(s.TakeDirty(), QRect(QPoint(2, 2), QPoint(6, 4)));
        QVERIFY(!s.ExtFloodFill(4, 3, RGB(255, 0, 0))); // already the brush's colour
        QVERIFY(s.TakeDirty().isNull());
    }
};

QTEST_APPLESS_MAIN(TestFloodFill)
#include "tst_floodfill.moc"
