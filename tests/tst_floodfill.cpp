#include "Ascii.h"
#include "Patterns.h"
#include "surface/FloodFill.h"
#include "surface/Journal.h"
#include "surface/PixelMask.h"
#include "surface/Surface.h"
#include "surface/fill/Segments.h"

#include <QTest>

#include <cstdlib>
#include <functional>
#include <new>
#include <queue>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(std::function<QImage(int, int)>)

namespace {

// While a test sets it, the array allocations of this many bytes fail, and are counted.
std::size_t failingSize = 0;
int failures = 0;

struct FailingAllocations {
    explicit FailingAllocations(std::size_t size)
    {
        failingSize = size;
        failures = 0;
    }
    ~FailingAllocations() { failingSize = 0; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace

// The program's array allocations, such as the planes of bits a busy fill goes on over, come
// through here, so that a test can have one fail.
void* operator new[](std::size_t size)
{
    if (size != 0 && size == failingSize) {
        ++failures;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

// Every way of looking at pixels that this build and processor have.
std::vector<FillLanes> AllLanes()
{
    std::vector<FillLanes> all;
    for (const FillLanes lanes : {FillLanes::Avx2, FillLanes::Sse2, FillLanes::Plain})
        if (HasFillLanes(lanes))
            all.push_back(lanes);
    return all;
}

const char* NameOf(FillLanes lanes)
{
    switch (lanes) {
    case FillLanes::Avx2:
        return "AVX2";
    case FillLanes::Sse2:
        return "SSE2";
    case FillLanes::Plain:
        break;
    }
    return "plain";
}

// Empty when the image is the expected one, else the first pixel that differs.
QString FirstDifference(const QImage& image, const QImage& expected)
{
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (image.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(image.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
    return {};
}

// Empty when the mask marks just the pixels where the two images differ, else the first pixel
// where it does not.
QString MarksDiffer(const PixelMask& mask, const QImage& before, const QImage& after)
{
    for (int y = -1; y <= before.height(); ++y)
        for (int x = -1; x <= before.width(); ++x) {
            const bool changed = before.rect().contains(x, y) && before.pixel(x, y) != after.pixel(x, y);
            if (mask.Test(x, y) != changed)
                return QStringLiteral("(%1, %2) is %3 but %4").arg(x).arg(y)
                    .arg(mask.Test(x, y) ? "marked" : "not marked", changed ? "changed" : "kept");
        }
    return {};
}

// A picture of one of the patterns, drawn at random.
QImage RandomPattern(std::mt19937& random, int w, int h)
{
    const auto seed = std::uint32_t(random());
    switch (random() % 6) {
    case 0:
        return patterns::SerpentineRows(w, h);
    case 1:
        return patterns::SerpentineColumns(w, h);
    case 2:
        return patterns::Lattice(w, h);
    case 3:
        return patterns::Rectangles(w, h, 1 + int(random() % 12), seed);
    case 4:
        return patterns::Blank(w, h);
    }
    return patterns::Noise(w, h, double(random() % 70) / 100, seed);
}

// A picture in a buffer of its own, its rows `padding` pixels longer than it is wide, with a row
// more above and below. All of the buffer that is not the picture is the colour a fill replaces,
// so a fill that reads or paints outside the picture leaves a mark there.
class PaddedPicture {
public:
    PaddedPicture(const QImage& picture, int padding)
        : stride_(picture.width() + padding),
          pixels_(std::size_t(stride_) * std::size_t(picture.height() + 2), patterns::Free),
          image_(reinterpret_cast<uchar*>(pixels_.data() + stride_), picture.width(), picture.height(),
                 qsizetype(stride_) * 4, QImage::Format_RGB32)
    {
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), picture.width(),
                        pixels_.data() + std::size_t(stride_) * std::size_t(y + 1));
    }
    PaddedPicture(const PaddedPicture&) = delete;
    PaddedPicture& operator=(const PaddedPicture&) = delete;

    QImage& Image() { return image_; }
    // Whether every pixel of the buffer outside the picture is as it was.
    bool Untouched() const
    {
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            const long y = long(i / std::size_t(stride_)) - 1;
            const long x = long(i % std::size_t(stride_));
            if ((y < 0 || y >= image_.height() || x >= image_.width()) && pixels_[i] != patterns::Free)
                return false;
        }
        return true;
    }

private:
    int stride_;
    std::vector<QRgb> pixels_;
    QImage image_; // over pixels_, never copied, so that it never lets go of them
};

// The nearest pixel of colour `colour` to the middle of the box, looking along its rows.
QPoint PixelNearMiddle(const QImage& image, const QRect& box, QRgb colour)
{
    for (int y = box.center().y(); y <= box.bottom(); ++y)
        for (int x = box.center().x(); x <= box.right(); ++x)
            if (image.pixel(x, y) == colour)
                return {x, y};
    return box.topLeft();
}

// The rows of a busy fill's test: noise pictures big enough that the fill takes many steps and
// goes on over planes of bits.
void BusyPictures()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("padding"); // pixels more in each row
    QTest::addColumn<QRect>("area");   // null for the whole picture
    QTest::addColumn<double>("share"); // of walls
    QTest::addColumn<uint>("seed");
    QTest::addRow("30%% noise") << QSize(700, 503) << 0 << QRect() << 0.3 << 1u;
    QTest::addRow("35%% noise, width a multiple of 64") << QSize(640, 481) << 0 << QRect() << 0.35 << 2u;
    QTest::addRow("10%% noise, long runs") << QSize(517, 433) << 0 << QRect() << 0.1 << 3u;
    QTest::addRow("20%% noise, padded rows") << QSize(577, 401) << 16 << QRect() << 0.2 << 4u;
    QTest::addRow("30%% noise, width a multiple of 64, padded rows") << QSize(512, 613) << 3 << QRect() << 0.3 << 5u;
    QTest::addRow("25%% noise, area off the words") << QSize(800, 520) << 7 << QRect(37, 11, 701, 493) << 0.25 << 6u;
    QTest::addRow("30%% noise, area at the right side") << QSize(700, 520) << 0 << QRect(133, 0, 567, 509) << 0.3 << 7u;
    QTest::addRow("30%% noise, 64 wide") << QSize(64, 4001) << 0 << QRect() << 0.3 << 8u;
    QTest::addRow("30%% noise, 65 wide") << QSize(65, 3001) << 5 << QRect() << 0.3 << 9u;
    QTest::addRow("3%% noise, 3 wide") << QSize(3, 9001) << 1 << QRect() << 0.03 << 10u;
    QTest::addRow("blank, 1 wide") << QSize(1, 7001) << 0 << QRect() << 0.0 << 11u;
    QTest::addRow("blank, 1 wide, padded rows") << QSize(1, 6001) << 2 << QRect() << 0.0 << 12u;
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
        QTest::addRow("one pixel") << std::function(Blank) << QSize(1, 1) << QPoint(0, 0);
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
        QImage picture = pattern(size.width(), size.height());
        if (picture.pixel(seed) != patterns::Free)
            picture.setPixel(seed, patterns::Free);
        QImage reference = picture.copy();
        const QRect area = picture.rect();
        const QRect expected = ReferenceFill(reference, area, seed, Red);
        QCOMPARE(FloodFill(picture, area, seed, patterns::Free, Red), expected);
        QCOMPARE(picture, reference);
        for (const FillLanes lanes : AllLanes()) {
            QImage ours = pattern(size.width(), size.height());
            ours.setPixel(seed, patterns::Free);
            const QRect changed = FloodFill(lanes, ours, area, seed, patterns::Free, Red);
            QVERIFY2(ours == reference, qPrintable(NameOf(lanes) + (": " + FirstDifference(ours, reference))));
            QCOMPARE(changed, expected);
        }
    }

    void agreesInsideAnArea_data()
    {
        QTest::addColumn<std::function<QImage(int, int)>>("pattern");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("seed");
        const auto noise = [](double share, std::uint32_t seed) {
            return [=](int w, int h) { return patterns::Noise(w, h, share, seed); };
        };
        QTest::addRow("blank, inner rectangle") << std::function(patterns::Blank) << QSize(97, 41) << QRect(13, 5, 61, 29) << QPoint(40, 20);
        QTest::addRow("blank, one column") << std::function(patterns::Blank) << QSize(40, 30) << QRect(17, 0, 1, 30) << QPoint(17, 29);
        QTest::addRow("blank, one row") << std::function(patterns::Blank) << QSize(70, 9) << QRect(0, 4, 70, 1) << QPoint(69, 4);
        QTest::addRow("blank, area past the image") << std::function(patterns::Blank) << QSize(50, 20) << QRect(30, -5, 40, 15) << QPoint(49, 0);
        QTest::addRow("serpentine rows, cut") << std::function(patterns::SerpentineRows) << QSize(120, 31) << QRect(7, 3, 101, 25) << QPoint(7, 4);
        QTest::addRow("serpentine columns, cut") << std::function(patterns::SerpentineColumns) << QSize(90, 40) << QRect(1, 1, 77, 37) << QPoint(2, 20);
        QTest::addRow("lattice, odd corner") << std::function(patterns::Lattice) << QSize(133, 27) << QRect(35, 3, 63, 21) << QPoint(36, 4);
        QTest::addRow("30%% noise, wide area") << std::function(noise(0.3, 7)) << QSize(300, 50) << QRect(21, 6, 250, 37) << QPoint(150, 25);
        QTest::addRow("40%% noise, near the left side") << std::function(noise(0.4, 8)) << QSize(150, 60) << QRect(2, 0, 70, 60) << QPoint(3, 30);
        QTest::addRow("20%% noise, near the right side") << std::function(noise(0.2, 9)) << QSize(150, 60) << QRect(90, 10, 59, 40) << QPoint(147, 30);
    }
    void agreesInsideAnArea()
    {
        QFETCH(std::function<QImage(int, int)>, pattern);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, seed);
        QImage picture = pattern(size.width(), size.height());
        picture.setPixel(seed, patterns::Free);
        QImage reference = picture.copy();
        const QRect expected = ReferenceFill(reference, area & picture.rect(), seed, Red);
        for (const FillLanes lanes : AllLanes()) {
            QImage ours = picture.copy();
            const QRect changed = FloodFill(lanes, ours, area, seed, patterns::Free, Red);
            QVERIFY2(ours == reference, qPrintable(NameOf(lanes) + (": " + FirstDifference(ours, reference))));
            QCOMPARE(changed, expected);
        }
    }

    // Pictures, areas and seeds at random, from a fixed seed, against the plain fill.
    void agreesOnRandomPictures()
    {
        std::mt19937 random(20240611);
        for (int i = 0; i < 400; ++i) {
            const int w = 1 + int(random() % (i % 4 == 0 ? 300 : 70));
            const int h = 1 + int(random() % 40);
            const QImage picture = RandomPattern(random, w, h);
            QRect area = picture.rect();
            if (random() % 2 != 0)
                area = QRect(int(random() % unsigned(w)) - 2, int(random() % unsigned(h)) - 2,
                             1 + int(random() % unsigned(w)), 1 + int(random() % unsigned(h)));
            const QRect box = area & picture.rect();
            if (box.isEmpty())
                continue;
            const QPoint seed(box.left() + int(random() % unsigned(box.width())),
                              box.top() + int(random() % unsigned(box.height())));
            const QRgb old = picture.pixel(seed);
            QImage reference = picture.copy();
            const QRect expected = ReferenceFill(reference, box, seed, Red);
            for (const FillLanes lanes : AllLanes()) {
                QImage ours = picture.copy();
                const QRect changed = FloodFill(lanes, ours, area, seed, old, Red);
                const QString where = QStringLiteral("case %1, %2: %3x%4, area %5,%6 %7x%8, seed %9,%10: ")
                                          .arg(i).arg(NameOf(lanes)).arg(w).arg(h).arg(area.x()).arg(area.y())
                                          .arg(area.width()).arg(area.height()).arg(seed.x()).arg(seed.y());
                QVERIFY2(ours == reference, qPrintable(where + FirstDifference(ours, reference)));
                QVERIFY2(changed == expected, qPrintable(where + "another changed rectangle"));
            }
        }
    }

    // A busy fill against the plain one, with and without its mask, in each kind of lanes:
    // just the pixels it must change, nothing outside the picture or the area, and a mask that
    // marks exactly what it changed.
    void agreesOnBusyPictures_data() { BusyPictures(); }
    void agreesOnBusyPictures() { CheckBusyFill(); }

    // The same when there is no memory for the planes: the fill goes on without them.
    void agreesWithoutMemoryForThePlanes_data() { BusyPictures(); }
    void agreesWithoutMemoryForThePlanes()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        const QRect box = area.isNull() ? QRect(QPoint(), size) : area;
        // A word of 64 bits for each 64 pixels of a row of the box, or part of them.
        const FailingAllocations failing(std::size_t((box.width() + 63) / 64) * std::size_t(box.height()) * 8);
        CheckBusyFill();
        QVERIFY2(failures > 0, "the fill never asked for its planes");
    }

    // The fill's lists of what is still to look at cannot grow: the program goes on. With the
    // history on, the canvas is as it was and no step is kept; without, only pixels that the
    // whole fill would paint have changed.
    void fillWithoutMemoryForItsListsGoesOn_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addRow("history on") << true;
        QTest::addRow("history off") << false;
    }
    void fillWithoutMemoryForItsListsGoesOn()
    {
        QFETCH(bool, recorded);
        const QImage picture = patterns::Noise(200, 150, 0.3, 5);
        Surface surface(picture.size());
        QVERIFY(surface.SetPicture(picture));
        Journal journal;
        if (recorded)
            surface.SetJournal(&journal);
        QVERIFY(surface.SetFillStyle(Surface::Solid));
        QVERIFY(surface.SetFillColor(FromQRgb(Red)));
        QPoint seed(100, 75);
        while (picture.pixel(seed) != patterns::Free)
            seed.rx()++;
        QImage whole = picture.copy();
        ReferenceFill(whole, whole.rect(), seed, Red);
        {
            // The first growth of the stack of segments, which the seed's run starts.
            const FailingAllocations failing(256 * sizeof(fill::Segment));
            surface.ExtFloodFill(seed.x(), seed.y(), FromQRgb(patterns::Free));
            QVERIFY2(failures > 0, "the fill never grew its stack");
        }
        const QImage after = surface.Image();
        if (recorded) {
            QCOMPARE(after, picture);
            bool lost = true;
            QVERIFY(journal.TakeStep(surface.Buffer(), &lost).list.empty());
            QVERIFY(!lost);
            // With memory again, the same fill is whole.
            surface.ExtFloodFill(seed.x(), seed.y(), FromQRgb(patterns::Free));
            QCOMPARE(surface.Image(), whole);
        } else {
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (after.pixel(x, y) != picture.pixel(x, y))
                        QCOMPARE(after.pixel(x, y), whole.pixel(x, y));
            QVERIFY(after != picture); // the seed's run at least
        }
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

    // Undo keeps a fill as its old colour and a mask of what it painted.
    void maskMarksWhatChanged_data() { agreesWithReference_data(); }
    void maskMarksWhatChanged()
    {
        QFETCH(std::function<QImage(int, int)>, pattern);
        QFETCH(QSize, size);
        QFETCH(QPoint, seed);
        QImage before = pattern(size.width(), size.height());
        before.setPixel(seed, patterns::Free);
        for (const FillLanes lanes : AllLanes()) {
            QImage image = before.copy();
            PixelMask mask(image.rect());
            const QRect changed = FloodFill(lanes, image, image.rect(), seed, patterns::Free, Red, &mask);
            const QImage after = image.copy();
            QVERIFY2(MarksDiffer(mask, before, after).isEmpty(),
                     qPrintable(NameOf(lanes) + (": " + MarksDiffer(mask, before, after))));

            // What undo and redo keep: just the rectangle the fill changed, with the same marks.
            const PixelMask kept = mask.Cropped(changed);
            QCOMPARE(kept.Rect(), changed);
            QVERIFY(kept.Bytes() <= mask.Bytes());
            QVERIFY2(MarksDiffer(kept, before, after).isEmpty(), qPrintable(MarksDiffer(kept, before, after)));

            kept.Apply(image, patterns::Free);
            QVERIFY2(image == before, qPrintable("undo: " + FirstDifference(image, before)));
            kept.Apply(image, Red);
            QVERIFY2(image == after, qPrintable("redo: " + FirstDifference(image, after)));

            // A mask that is let go hands its words over whole.
            const PixelMask whole = std::move(mask).Cropped(image.rect());
            QCOMPARE(whole.Rect(), image.rect());
            QVERIFY2(MarksDiffer(whole, before, after).isEmpty(), qPrintable(MarksDiffer(whole, before, after)));
            QVERIFY(mask.IsEmpty() && !mask.Test(seed.x(), seed.y()) && mask.Bytes() == 0);
        }
    }

    void maskBoundsTheFill()
    {
        QImage image = patterns::Noise(150, 40, 0.2, 3);
        const QImage before = image.copy();
        const QRect inside(21, 4, 100, 30);
        PixelMask mask(inside);
        QImage reference = before.copy();
        ReferenceFill(reference, inside, QPoint(60, 20), Red);
        image.setPixel(60, 20, patterns::Free);
        reference.setPixel(60, 20, Red);
        FloodFill(image, image.rect(), QPoint(60, 20), patterns::Free, Red, &mask);
        QVERIFY2(image == reference, qPrintable(FirstDifference(image, reference)));
        QImage start = before.copy();
        start.setPixel(60, 20, patterns::Free);
        QVERIFY2(MarksDiffer(mask, start, image).isEmpty(), qPrintable(MarksDiffer(mask, start, image)));
    }

    // Runs across words, crops that shift the bits, a mask that reaches past the image.
    void pixelMask()
    {
        PixelMask mask(QRect(-5, 3, 200, 4));
        QCOMPARE(mask.Bytes(), std::size_t(4 * 4 * 8));
        mask.SetRun(3, -5, -5);
        mask.SetRun(4, 58, 59);   // the end of the first word and the start of the second
        mask.SetRun(5, 10, 140);  // whole words between
        mask.SetRun(6, 194, 194); // the last pixel
        const auto marked = [](int x, int y) {
            return (y == 3 && x == -5) || (y == 4 && (x == 58 || x == 59))
                   || (y == 5 && x >= 10 && x <= 140) || (y == 6 && x == 194);
        };
        for (const QRect crop : {QRect(-5, 3, 200, 4), QRect(0, 4, 150, 2), QRect(57, 4, 3, 1),
                                 QRect(11, 5, 64, 1), QRect(-100, 0, 500, 50)}) {
            const PixelMask part = mask.Cropped(crop);
            QCOMPARE(part.Rect(), crop & mask.Rect());
            for (int y = 0; y < 10; ++y)
                for (int x = -10; x < 210; ++x)
                    QVERIFY2(part.Test(x, y) == (marked(x, y) && part.Rect().contains(x, y)),
                             qPrintable(QStringLiteral("(%1, %2) in the crop at %3, %4").arg(x).arg(y)
                                            .arg(crop.x()).arg(crop.y())));
        }
        QVERIFY(mask.Cropped(QRect(300, 0, 5, 5)).IsEmpty());
        PixelMask copy = mask.Cropped(mask.Rect());
        const PixelMask part = std::move(copy).Cropped(QRect(9, 5, 3, 1));
        QCOMPARE(part.Rect(), QRect(9, 5, 3, 1));
        QVERIFY(!part.Test(9, 5) && part.Test(10, 5) && part.Test(11, 5));

        QImage image = patterns::Blank(100, 6);
        mask.Apply(image, Red);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y) == Red, marked(x, y));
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

private:
    void CheckBusyFill()
    {
        QFETCH(QSize, size);
        QFETCH(int, padding);
        QFETCH(QRect, area);
        QFETCH(double, share);
        QFETCH(uint, seed);
        const QImage picture = patterns::Noise(size.width(), size.height(), share, seed);
        const QRect box = area.isNull() ? picture.rect() : area;
        const QPoint from = PixelNearMiddle(picture, box, patterns::Free);
        QImage reference = picture.copy();
        const QRect expected = ReferenceFill(reference, box, from, Red);
        QVERIFY(expected.width() * expected.height() >= box.width() * box.height() / 2);
        for (const FillLanes lanes : AllLanes()) {
            for (const bool record : {false, true}) {
                const QString where = QStringLiteral("%1, %2: ").arg(NameOf(lanes), record ? "recording" : "not recording");
                PaddedPicture ours(picture, padding);
                PixelMask mask;
                if (record)
                    mask = PixelMask(picture.rect());
                const QRect changed = FloodFill(lanes, ours.Image(), box, from, patterns::Free, Red, record ? &mask : nullptr);
                QVERIFY2(ours.Image() == reference, qPrintable(where + FirstDifference(ours.Image(), reference)));
                QVERIFY2(changed == expected, qPrintable(where + "another changed rectangle"));
                QVERIFY2(ours.Untouched(), qPrintable(where + "a pixel outside the picture changed"));
                if (record)
                    QVERIFY2(MarksDiffer(mask, picture, ours.Image()).isEmpty(),
                             qPrintable(where + MarksDiffer(mask, picture, ours.Image())));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestFloodFill)
#include "tst_floodfill.moc"
