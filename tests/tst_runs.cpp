#include "Ascii.h"
#include "view/Outline.h"
#include "view/Runs.h"

#include <QTest>

#include <random>

namespace {

// Runs from the '#' pixels of rows of characters.
Runs RunsOf(const QStringList& rows)
{
    std::vector<QRect> spans;
    for (int y = 0; y < int(rows.size()); ++y) {
        const QString& row = rows[y];
        for (int x = 0; x < int(row.size()); ++x) {
            if (row[x] != '#')
                continue;
            const int first = x;
            while (x + 1 < int(row.size()) && row[x + 1] == '#')
                ++x;
            spans.emplace_back(QPoint(first, y), QPoint(x, y));
        }
    }
    return Banded(spans);
}

// Rectangles as black pixels on white.
QImage Picture(const std::vector<QRect>& rects, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QRect& r : rects)
        for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), size.height() - 1); ++y)
            for (int x = std::max(r.left(), 0); x <= std::min(r.right(), size.width() - 1); ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

QImage Picture(const QRegion& region, QSize size)
{
    return Picture(std::vector<QRect>(region.begin(), region.end()), size);
}

// Pixels set in one picture and not the other, each way.
int InOnlyOne(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Pixels of `part` that `whole` does not have.
int Outside(const QImage& part, const QImage& whole)
{
    int n = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            n += part.pixel(x, y) == qRgb(0, 0, 0) && whole.pixel(x, y) != qRgb(0, 0, 0);
    return n;
}

// Why the runs break their layout: bands sorted and apart, each one top and bottom, its runs
// sorted, apart and not touching, and no band the same as the one just above it.
QString BrokenLayout(const Runs& runs)
{
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QRect& r = runs[i];
        if (r.isEmpty())
            return QStringLiteral("run %1 is empty").arg(i);
        if (i == 0)
            continue;
        const QRect& p = runs[i - 1];
        if (r.top() == p.top()) {
            if (r.bottom() != p.bottom())
                return QStringLiteral("run %1 ends on another row than its band").arg(i);
            if (r.left() <= p.right() + 1)
                return QStringLiteral("run %1 overlaps or touches the one before").arg(i);
        } else if (r.top() <= p.bottom()) {
            return QStringLiteral("band at run %1 overlaps the one above").arg(i);
        }
    }
    return {};
}

// The outlines of a shape before and after a move that grows it, and its bounds.
struct Moved {
    Runs before, after;
    QRect bounds;
};

Moved ShapeMoved(std::int16_t kind, QRectF from, QPointF by, const QRect& clip)
{
    ShapeOverlay shape;
    shape.Visible = true;
    shape.Shape = kind;
    shape.Left = float(from.left());
    shape.Top = float(from.top());
    shape.SetWidth(float(from.width()));
    shape.SetHeight(float(from.height()));
    Moved m;
    m.before = OutlineRuns(shape, clip);
    shape.SetWidth(float(from.width() + by.x()));
    shape.SetHeight(float(from.height() + by.y()));
    m.after = OutlineRuns(shape, clip);
    m.bounds = FigureOf(shape).Bounds();
    return m;
}

Moved LineMoved(QPointF from, QPointF to, QPointF next, const QRect& clip)
{
    Moved m;
    m.before = OutlineRuns(LineOverlay{float(from.x()), float(from.y()), float(to.x()), float(to.y()), true}, clip);
    m.after = OutlineRuns(LineOverlay{float(from.x()), float(from.y()), float(next.x()), float(next.y()), true}, clip);
    m.bounds = QRectF(from, next).normalized().toAlignedRect();
    return m;
}

qint64 AreaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

constexpr QSize Canvas{640, 480};

} // namespace

class TestRuns : public QObject {
    Q_OBJECT

private slots:
    void difference_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("the same rows cancel")
            << QStringList{"........", ".######.", ".#....#.", ".######."}
            << QStringList{"........", ".######.", ".#....#.", ".######."}
            << QStringList{"........", "........", "........", "........"};
        QTest::addRow("a box grown right and down")
            << QStringList{"#####...", "#...#...", "#####...", "........", "........"}
            << QStringList{"#######.", "#.....#.", "#.....#.", "#.....#.", "#######."}
            << QStringList{".....##.", "....#.#.", ".####.#.", "#.....#.", "#######."};
        QTest::addRow("what is left over joins its neighbours")
            << QStringList{"###.....", "........"}
            << QStringList{"...###..", "..#....."}
            << QStringList{"######..", "..#....."};
        QTest::addRow("rows in one only")
            << QStringList{"#.#.#...", "........", "..###..."}
            << QStringList{"........", ".##..##.", "........"}
            << QStringList{"#.#.#...", ".##..##.", "..###..."};
        QTest::addRow("one run against another: apart, overlapping, inside, a shared end")
            << QStringList{"##......", "####....", "######..", "###.....", ".####...", "#...#...", "##..##.."}
            << QStringList{".....##.", "..####..", "..##....", "#####...", "...##...", "..#...#.", ".##..##."}
            << QStringList{"##...##.", "##..##..", "##..##..", "...##...", ".##.....", "#.#.#.#.", "#.#.#.#."};
        QTest::addRow("a band split by the other's rows")
            << QStringList{"#......#", "#......#", "#......#", "#......#"}
            << QStringList{"........", "#......#", "##....##", "........"}
            << QStringList{"#......#", "........", ".#....#.", "#......#"};
    }
    void difference()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, expected);
        const Runs odd = Difference(RunsOf(a), RunsOf(b));
        const QString broken = BrokenLayout(odd);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const QSize size(int(a[0].size()), int(a.size()));
        COMPARE_ASCII(Picture(odd, size), expected);
        QCOMPARE(Difference(RunsOf(b), RunsOf(a)), odd);
    }

    // Pictures of random runs in bands, their difference against a pixel-by-pixel one.
    void differenceOfRandomPictures()
    {
        std::mt19937 random(20240611);
        const auto picture = [&random] {
            QStringList rows;
            const int density = int(random() % 60) + 10;
            while (rows.size() < 14) {
                QString row;
                for (int x = 0; x < 24; ++x)
                    row += int(random() % 100) < density ? '#' : '.';
                // Rows repeated make bands several rows deep.
                for (int k = int(random() % 3); k >= 0 && rows.size() < 14; --k)
                    rows << row;
            }
            return rows;
        };
        const RepaintCosts costs[] = {XServerCosts, InMemoryCosts, {4, 1}};
        CoverWriter writers[] = {CoverWriter(costs[0]), CoverWriter(costs[1]), CoverWriter(costs[2])};
        for (int round = 0; round < 300; ++round) {
            const QStringList a = picture(), b = picture();
            QStringList expected;
            for (int y = 0; y < int(a.size()); ++y) {
                QString row;
                for (int x = 0; x < int(a[y].size()); ++x)
                    row += (a[y][x] == '#') != (b[y][x] == '#') ? '#' : '.';
                expected << row;
            }
            const Runs odd = Difference(RunsOf(a), RunsOf(b));
            const QString broken = BrokenLayout(odd);
            QVERIFY2(broken.isEmpty(), qPrintable(broken));
            COMPARE_ASCII(Picture(odd, QSize(24, 14)), expected);
            QCOMPARE(odd, RunsOf(expected));
            // Covered as the bands are found, by writers that go on from round to round.
            for (std::size_t k = 0; k < std::size(costs); ++k)
                QCOMPARE(CoverOfDifference(RunsOf(a), RunsOf(b), writers[k]), Cover(odd, costs[k]));
        }
    }

    // A shape's straight sides are taken as bands; every pixel is still the rasteriser's.
    void outlineRunsAreTheRastersPixels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRect>("clip");
        const QRect whole(QPoint(0, 0), Canvas);
        const QList<std::pair<const char*, QRect>> clips{
            {"whole canvas", whole},
            {"cut through the top corners", QRect(0, 23, 640, 457)},
            {"cut through the bottom corners", QRect(0, 0, 640, 150)},
            {"a slice of the middle", QRect(0, 60, 640, 9)},
            {"left half", QRect(0, 0, 90, 480)},
            {"one row", QRect(0, 40, 640, 1)},
            {"beside the figure", QRect(500, 0, 140, 480)},
        };
        const QList<QRectF> sizes{{20, 20, 0, 0},   {20, 20, 1, 1},   {20, 20, 2, 3},
                                  {20, 20, 3, 3},   {20, 20, 10, 4},  {20, 20, 4, 40},
                                  {20, 20, 137, 93}, {-50, 10, 300.5, 200.25},
                                  {30, 35, 600, 440}};
        for (int kind = 0; kind <= 5; ++kind)
            for (const QRectF& size : sizes)
                for (const auto& [name, clip] : clips)
                    QTest::addRow("kind %d, %gx%g at %g,%g, %s", kind, size.width(), size.height(),
                                  size.x(), size.y(), name)
                        << kind << size << clip;
    }
    void outlineRunsAreTheRastersPixels()
    {
        QFETCH(int, kind);
        QFETCH(QRectF, bounds);
        QFETCH(QRect, clip);
        ShapeOverlay shape;
        shape.Visible = true;
        shape.Shape = std::int16_t(kind);
        shape.Left = float(bounds.left());
        shape.Top = float(bounds.top());
        shape.SetWidth(float(bounds.width()));
        shape.SetHeight(float(bounds.height()));
        const Runs runs = OutlineRuns(shape, clip);
        const QString broken = BrokenLayout(runs);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(runs, Banded(OutlineSpans(shape, clip)));
    }

    // A line is traced straight into runs; its pixels are still the rasteriser's, cut or not.
    void lineRunsAreTheRastersPixels_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("clip");
        const QRect whole(QPoint(0, 0), Canvas);
        const QList<std::pair<const char*, QRect>> clips{
            {"whole canvas", whole},
            {"a slice of the middle", QRect(0, 200, 640, 9)},
            {"left half", QRect(0, 0, 90, 480)},
            {"one pixel", QRect(300, 200, 1, 1)},
        };
        const QList<std::pair<QPointF, QPointF>> lines{
            {{5, 5}, {5, 5}},           {{10, 300}, {600, 300}},    {{320, 10}, {320, 470}},
            {{600, 470}, {10, 12}},     {{10, 12}, {600, 470}},     {{630, 3}, {4, 477}},
            {{-500, -300}, {900, 700}}, {{100, 900}, {400, -800}}, {{300.6, 200.4}, {301.2, 240.7}},
            {{0, 0}, {639, 1}},         {{-20000, 150}, {20000, 251}},
        };
        for (const auto& [from, to] : lines)
            for (const auto& [name, clip] : clips)
                QTest::addRow("%g,%g to %g,%g, %s", from.x(), from.y(), to.x(), to.y(), name)
                    << from << to << clip;
    }
    void lineRunsAreTheRastersPixels()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRect, clip);
        const LineOverlay line{float(from.x()), float(from.y()), float(to.x()), float(to.y()), true};
        const Runs runs = OutlineRuns(line, clip);
        const QString broken = BrokenLayout(runs);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(runs, Banded(OutlineSpans(line, clip)));
        // The part of a line the view shows is the part of the line drawn on the whole canvas.
        const QRect whole(QPoint(0, 0), Canvas);
        std::vector<QRect> cut;
        for (const QRect& span : OutlineSpans(line, whole))
            if (const QRect part = span & clip; !part.isEmpty())
                cut.push_back(part);
        QCOMPARE(OutlineRuns(line, whole, clip), Banded(cut));
    }

    void coverHoldsEveryPixelAndIsARegion()
    {
        std::mt19937 random(77);
        // Scattered pixels, and short runs drifting down the rows as the sides of outlines do,
        // now and then meeting or leaving a row out.
        const auto scattered = [&random] {
            QStringList rows;
            for (int y = 0; y < 30; ++y) {
                QString row;
                for (int x = 0; x < 60; ++x)
                    row += random() % 9 == 0 ? '#' : '.';
                rows << row;
            }
            return rows;
        };
        const auto drifting = [&random] {
            int at[3] = {int(random() % 20), 20 + int(random() % 20), 40 + int(random() % 20)};
            QStringList rows;
            for (int y = 0; y < 30; ++y) {
                QString row(60, '.');
                for (int& x : at) {
                    x = std::clamp(x + int(random() % 5) - 2, 0, 57);
                    if (random() % 8 != 0)
                        row.replace(x, 1 + int(random() % 3), QString(3, '#'));
                }
                rows << row.left(60);
            }
            return rows;
        };
        for (int round = 0; round < 400; ++round) {
            const QStringList rows = round % 2 == 0 ? scattered() : drifting();
            const Runs runs = RunsOf(rows);
            const QRegion region = Cover(runs);
            QCOMPARE(Outside(Picture(runs, QSize(60, 30)), Picture(region, QSize(60, 30))), 0);
            // Built rectangle by rectangle, Qt finds the same pixels: the layout is a region's.
            QRegion united;
            for (const QRect& r : region)
                united += r;
            QVERIFY((united ^ region).isEmpty());
            QCOMPARE(AreaOf(united), AreaOf(region));
        }
    }

    void coverOfARectangleIsItsFourSides()
    {
        ShapeOverlay box;
        box.Visible = true;
        box.Left = 20;
        box.Top = 30;
        box.SetWidth(580);
        box.SetHeight(400);
        const QRegion region = Cover(OutlineRuns(box, QRect(QPoint(0, 0), Canvas)));
        const QRegion sides = QRegion(20, 30, 581, 1) + QRegion(20, 31, 1, 399)
                              + QRegion(600, 31, 1, 399) + QRegion(20, 430, 581, 1);
        QCOMPARE(region, sides);
        QCOMPARE(region.rectCount(), 4);
    }

    // What a move changes is covered by a few rectangles of little more than its pixels.
    void coverOfAMoveIsSmall_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("maxRectangles");
        QTest::addColumn<double>("maxShareOfBounds");
        QTest::addRow("rectangle") << 0 << 8 << 0.03;
        QTest::addRow("square") << 1 << 8 << 0.03;
        QTest::addRow("rounded rectangle") << 4 << 40 << 0.20;
        QTest::addRow("oval") << 2 << 80 << 0.30;
        QTest::addRow("line") << -1 << 40 << 0.05;
    }
    void coverOfAMoveIsSmall()
    {
        QFETCH(int, which);
        QFETCH(int, maxRectangles);
        QFETCH(double, maxShareOfBounds);
        const QRect clip(QPoint(0, 0), Canvas);
        const Moved m = which < 0 ? LineMoved({20, 20}, {600, 440}, {604, 443}, clip)
                                  : ShapeMoved(std::int16_t(which), {20, 20, 580, 420}, {4, 3}, clip);
        const Runs changed = Difference(m.before, m.after);
        const QRegion region = Cover(changed);
        QCOMPARE(Outside(Picture(changed, Canvas), Picture(region, Canvas)), 0);
        const qint64 bounds = qint64(m.bounds.width()) * m.bounds.height();
        qInfo("%d rectangles, %lld pixels: %.1f%% of the bounds", int(region.rectCount()),
              AreaOf(region), 100.0 * double(AreaOf(region)) / double(bounds));
        QVERIFY(region.rectCount() <= maxRectangles);
        QVERIFY(double(AreaOf(region)) <= maxShareOfBounds * double(bounds));
    }

    // A line that grows along itself from its anchor keeps its pixels near the anchor.
    void aLineGrowingAlongItselfChangesOnlyItsNewEnd()
    {
        const QRect clip(QPoint(0, 0), Canvas);
        const Moved m = LineMoved({20, 20}, {220, 120}, {420, 220}, clip);
        const QRegion region = Cover(Difference(m.before, m.after));
        QVERIFY(!region.isEmpty());
        QVERIFY(!region.intersects(QRect(QPoint(0, 0), QPoint(200, 110))));
    }

    void insideCutsAndJoins_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("pieces");
        QTest::addRow("the whole outline") << QRect(0, 0, 10, 8) << 4;
        QTest::addRow("the right side") << QRect(7, 1, 2, 6) << 1;
        QTest::addRow("a corner") << QRect(6, 5, 4, 3) << 2;
        QTest::addRow("inside, clear of it") << QRect(3, 2, 3, 3) << 0;
        QTest::addRow("across both sides") << QRect(0, 3, 10, 2) << 2;
    }
    void insideCutsAndJoins()
    {
        QFETCH(QRect, rect);
        QFETCH(int, pieces);
        const QStringList outline{"..........", ".#######..", ".#.....#..", ".#.....#..",
                                  ".#.....#..", ".#.....#..", ".#######..", ".........."};
        const Runs runs = RunsOf(outline);
        std::vector<QRect> inside;
        Inside(runs, rect, inside);
        QCOMPARE(int(inside.size()), pieces);
        QStringList expected = outline;
        for (int y = 0; y < int(expected.size()); ++y)
            for (int x = 0; x < int(expected[y].size()); ++x)
                if (!rect.contains(x, y))
                    expected[y][x] = '.';
        COMPARE_ASCII(Picture(inside, QSize(10, 8)), expected);
        for (std::size_t i = 0; i < inside.size(); ++i)
            for (std::size_t j = i + 1; j < inside.size(); ++j)
                QVERIFY(!inside[i].intersects(inside[j]));
    }
};

QTEST_MAIN(TestRuns)
#include "tst_runs.moc"
