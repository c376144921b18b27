#include "FormFixture.h"
#include "core/Document.h"

#include <QTest>

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// While a test arms it, the next `failures` allocations of at least `least` bytes fail, as when
// memory runs out.
struct Shortage {
    std::size_t least = 0;
    int failures = 0;
    int failed = 0;
};
Shortage shortage;

struct ShortOfMemory {
    ShortOfMemory(std::size_t least, int failures) { shortage = {least, failures, 0}; }
    int Failed() const { return shortage.failed; }
    ~ShortOfMemory() { shortage = {}; }
    ShortOfMemory(const ShortOfMemory&) = delete;
    ShortOfMemory& operator=(const ShortOfMemory&) = delete;
};

constexpr int Always = std::numeric_limits<int>::max();

} // namespace

// Every allocation of the program comes through here, so that a test can have some fail.
void* operator new(std::size_t size)
{
    if (shortage.failures > 0 && size >= shortage.least) {
        --shortage.failures;
        ++shortage.failed;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

class TestShortage : public QObject {
    Q_OBJECT

private slots:
    // Six small strokes, then one over every tile of a 320 x 240 canvas while allocations of
    // 64 KiB or more fail: the first is the pen's tiles growing to that size, the next the
    // whole canvas kept at once instead. Older steps are forgotten only as far as memory needs,
    // oldest first, and every step still kept undoes to the picture it came from.
    void strokeShortOfMemory_data()
    {
        QTest::addColumn<bool>("atTheEnd"); // else while drawing
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<bool>("lost");
        QTest::addRow("no room for the tiles: the canvas is kept whole") << false << 1 << 0 << false;
        QTest::addRow("nor for the canvas: the oldest step makes room") << false << 2 << 1 << false;
        QTest::addRow("the oldest step is not room enough for the tiles") << false << 3 << 1 << false;
        QTest::addRow("two oldest steps make room") << false << 4 << 2 << false;
        QTest::addRow("no memory at all: the step is lost, and all before it") << false << Always << 6 << true;
        QTest::addRow("no room at the end to keep only what changed: the tiles are kept")
            << true << Always << 0 << false;
    }
    void strokeShortOfMemory()
    {
        QFETCH(bool, atTheEnd);
        QFETCH(int, failures);
        QFETCH(int, dropped);
        QFETCH(bool, lost);
        Document d(QSize(320, 240));
        QList<QImage> pictures{d.surface().Image().copy()};
        for (int i = 0; i < 6; ++i) {
            d.surface().Line(10, 20 + 30 * i, 300, 30 + 30 * i, RGB(0, 40 * i, 200));
            QVERIFY(d.EndStep().All());
            pictures << d.surface().Image().copy();
        }
        Document::Kept kept;
        {
            std::optional<ShortOfMemory> short1;
            if (!atTheEnd)
                short1.emplace(64 * 1024, failures);
            QVERIFY(d.surface().Line(0, 0, 319, 239, RGB(255, 0, 0), Surface::LineKind::FilledBox));
            if (short1)
                QVERIFY2(short1->Failed() > 0, "the stroke never ran short");
            short1.reset();
            const ShortOfMemory short2(64 * 1024, atTheEnd ? failures : 0);
            kept = d.EndStep();
            if (atTheEnd)
                QVERIFY2(short2.Failed() > 0, "the end of the stroke never ran short");
        }
        const QImage filled = d.surface().Image().copy();
        QCOMPARE(kept.stepLost, lost);
        QCOMPARE(kept.undoesDropped, std::size_t(dropped));
        QCOMPARE(kept.redoesDropped, std::size_t(0));
        QCOMPARE(kept.All(), !lost && dropped == 0);
        if (!lost) {
            for (int i = 6; i >= dropped; --i) {
                QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
                QVERIFY2(d.surface().Image() == pictures[i], qPrintable(QString("undone to step %1").arg(i)));
            }
            while (d.Redo().outcome == Document::Reverted::Done) {
            }
        }
        QCOMPARE(d.Undo().outcome, lost ? Document::Reverted::NothingToDo : Document::Reverted::Done);
        if (!lost)
            QCOMPARE(d.Redo().outcome, Document::Reverted::Done);
        QCOMPARE(d.surface().Image(), filled);
        // With memory again, the history goes on.
        d.surface().Line(5, 5, 60, 5, RGB(0, 0, 0));
        QVERIFY(d.EndStep().All());
        QCOMPARE(d.Undo().outcome, Document::Reverted::Done);
        QCOMPARE(d.surface().Image(), filled);
    }

    // What could not be kept is said once, after the release, and nothing when all was kept.
    void toldOnceAfterTheStroke_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("messages");
        QTest::addRow("kept whole") << 1 << QStringList();
        QTest::addRow("the oldest step forgotten")
            << 2
            << QStringList{"There was not enough memory to keep the whole history: the oldest "
                           "change can no longer be undone."};
        QTest::addRow("the step lost")
            << Always
            << QStringList{"There was not enough memory to keep that change for undo: neither it "
                           "nor any change before it can be undone."};
    }
    void toldOnceAfterTheStroke()
    {
        QFETCH(int, failures);
        QFETCH(QStringList, messages);
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{10, 10}, {100, 10}});
        f.Drag({{10, 30}, {100, 30}});
        f.form->pt_Click(8);
        f.form->Picture1_MouseDown(1, 0, 0, 100);
        {
            const ShortOfMemory shortOf(64 * 1024, failures);
            for (int y = 100; y < 480; y += 8)
                f.form->Picture1_MouseMove(1, 0, (y / 8) % 2 != 0 ? 639 : 0, float(y));
            QVERIFY2(shortOf.Failed() > 0, "the stroke never ran short");
        }
        f.form->Picture1_MouseUp(1, 0, 0, 472);
        QVERIFY(f.dialogs.messages.isEmpty());
        QTest::qWait(20);
        QCOMPARE(f.dialogs.messages, messages);
    }
};

QTEST_MAIN(TestShortage)
#include "tst_shortage.moc"
