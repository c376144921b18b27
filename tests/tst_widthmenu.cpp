#include "FormFixture.h"
#include "Themes.h"
#include "panel/Contrast.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// The width menu as a press on the sample line pops it up, with `hovered` under the pointer.
QImage ShownMenu(FormFixture& f, QAction* hovered)
{
    QMenu& menu = *f.form->ui().mnupt;
    f.form->Linewidth_MouseDown(1, 0, 5, 5);
    menu.setActiveAction(hovered);
    QImage shown = menu.grab().toImage();
    menu.hide();
    return shown;
}

// An item's row in the menu's device pixels.
QRect RowOf(FormFixture& f, int width, qreal ratio)
{
    const QRect logical = f.form->ui().mnupt->actionGeometry(f.form->ui().pt[std::size_t(width)]);
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}

QColor At(const QImage& image, QPoint p) { return QColor::fromRgb(image.pixel(p)); }

// The colour most of a row shows: its background.
QColor Background(const QImage& image, const QRect& row)
{
    std::map<QRgb, int> seen;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ++seen[image.pixel(x, y)];
    return QColor::fromRgb(std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
}

// A row clear of its edges, where the menu's frame or a highlight's outline may lie.
QRect Inside(const QRect& row, qreal ratio)
{
    const int edge = int(std::ceil(2 * ratio));
    return row.adjusted(edge, edge, -edge, -edge);
}

// The left end of what a row draws: its sample line.
int InkLeft(const QImage& image, const QRect& row, qreal ratio)
{
    const QRect inside = Inside(row, ratio);
    const QColor background = Background(image, row);
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (ContrastRatio(At(image, {x, y}), background) >= ControlContrast)
                return x;
    return row.right();
}

// What choosing a width changed in the menu: the box of the pixels that now stand out from what
// was there by the contrast controls need (the mark), how many they are, and any change off `row`.
struct MenuChange {
    QRect box;
    int strong = 0;
    std::optional<QPoint> outside;
};

MenuChange Compare(const QImage& before, const QImage& after, const QRect& row)
{
    MenuChange change;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QPoint p(x, y);
            if (after.pixel(p) == before.pixel(p))
                continue;
            if (!row.contains(p) && !change.outside)
                change.outside = p;
            if (ContrastRatio(At(after, p), At(before, p)) >= ControlContrast) {
                change.box |= QRect(p, QSize(1, 1));
                ++change.strong;
            }
        }
    return change;
}

QString Name(QPoint p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }

} // namespace

// The chosen width is marked as menus mark a chosen item, beside it, where it is seen at a glance,
// at any device pixel ratio and under a light theme and a dark one.
class TestWidthMenu : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void theChosenWidthIsMarkedBesideIt_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("hovered");
        for (const bool dark : {false, true}) {
            const char* theme = dark ? "dark" : "light";
            QTest::addRow("%s, 1pt", theme) << dark << 1 << false;
            QTest::addRow("%s, 8pt", theme) << dark << 8 << false;
            QTest::addRow("%s, 5pt under the pointer", theme) << dark << 5 << true;
        }
    }
    void theChosenWidthIsMarkedBesideIt()
    {
        QFETCH(bool, dark);
        QFETCH(int, chosen);
        QFETCH(bool, hovered);
        QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
        FormFixture f;
        QAction* pointed = hovered ? f.form->ui().pt[std::size_t(chosen)] : nullptr;
        // At start no width is marked; then one is chosen.
        const QImage unmarked = ShownMenu(f, pointed);
        f.form->pt_Click(chosen);
        const QImage marked = ShownMenu(f, pointed);
        QCOMPARE(marked.size(), unmarked.size());
        const qreal ratio = marked.devicePixelRatio();
        const QRect row = RowOf(f, chosen, ratio);

        const MenuChange change = Compare(unmarked, marked, row);
        QVERIFY2(!change.outside, qPrintable("a change outside the chosen row at " + Name(*change.outside)));
        const QRect mark = change.box;
        const int strong = change.strong;
        QVERIFY2(!mark.isEmpty(), "no mark");
        const int least = int(std::ceil(8 * ratio));
        QVERIFY2(mark.width() >= least && mark.height() >= least,
                 qPrintable(QStringLiteral("a mark of %1 x %2 device pixels")
                                .arg(mark.width())
                                .arg(mark.height())));
        QVERIFY2(strong >= std::max(mark.width(), mark.height()),
                 qPrintable(QStringLiteral("only %1 pixels of the mark stand out").arg(strong)));
        // In a column of its own, left of the sample line.
        const int line = InkLeft(unmarked, row, ratio);
        QVERIFY2(mark.right() < line,
                 qPrintable(QStringLiteral("the mark reaches x %1, the line starts at %2")
                                .arg(mark.right())
                                .arg(line)));

        // No other row shows anything in the mark's column.
        for (int width = 1; width <= 8; ++width) {
            if (width == chosen)
                continue;
            const QRect other = Inside(RowOf(f, width, ratio), ratio);
            const QColor background = Background(marked, other);
            for (int y = other.top(); y <= other.bottom(); ++y)
                for (int x = mark.left(); x <= mark.right(); ++x)
                    QVERIFY2(At(marked, {x, y}) == background,
                             qPrintable(QString::number(width) + "pt shows a mark at " + Name({x, y})));
        }
    }
};

QTEST_MAIN(TestWidthMenu)
#include "tst_widthmenu.moc"
