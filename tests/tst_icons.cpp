#include "panel/icons/IconStyle.h"
#include "panel/icons/Prepainted.h"
#include "panel/icons/ToolIconArt.h"
#include "panel/icons/ToolIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace {

constexpr QSize IconSize(16, 16);
constexpr int ButtonIndexes[] = {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};

QImage Render(int index, qreal ratio, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off)
{
    QImage image = ToolIcon(index).pixmap(IconSize, ratio, mode, state).toImage();
    image.convertTo(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1); // device pixels from here on, also when painted elsewhere
    return image;
}

// The largest difference between two colours in any channel, alpha included.
int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

template <typename Test>
int CountPixels(const QImage& image, Test test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(x, y) ? 1 : 0;
    return count;
}

int CountDifferentPixels(const QImage& a, const QImage& b, int tolerance)
{
    return CountPixels(a, [&](int x, int y) {
        return Distance(a.pixel(x, y), b.pixel(x, y)) > tolerance;
    });
}

// The fraction of the pixels on the icon's outer edge whose brightness, drawn over the
// background, stands well apart from the background's: the edge is what sets a small picture
// off from the window behind it.
double EdgeContrast(const QImage& icon, const QColor& background)
{
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(background);
    QPainter(&shown).drawImage(0, 0, icon);
    const auto inside = [&](int x, int y) {
        return icon.valid(x, y) && qAlpha(icon.pixel(x, y)) >= 128;
    };
    int edge = 0, contrasting = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const bool onEdge = inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) &&
                                                  inside(x, y - 1) && inside(x, y + 1));
            if (!onEdge)
                continue;
            ++edge;
            contrasting += std::abs(qGray(shown.pixel(x, y)) - qGray(background.rgb())) >= 80 ? 1 : 0;
        }
    return edge == 0 ? 0.0 : double(contrasting) / edge;
}

void AddButtonRows()
{
    QTest::addColumn<int>("index");
    for (const int index : ButtonIndexes)
        QTest::addRow("%d", index) << index;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QPalette()); }

    void nullOnlyWithoutAButton_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("drawn");
        for (int index = -1; index <= 15; ++index)
            QTest::addRow("%d", index) << index
                                       << (index >= 1 && index <= 14 && index != 3 && index != 10);
    }
    void nullOnlyWithoutAButton()
    {
        QFETCH(int, index);
        QFETCH(bool, drawn);
        QCOMPARE(ToolIcon(index).isNull(), !drawn);
    }

    void drawnAtDeviceSize_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("ratio");
        for (const int index : ButtonIndexes)
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%d@%gx", index, ratio) << index << ratio;
    }
    void drawnAtDeviceSize()
    {
        QFETCH(int, index);
        QFETCH(qreal, ratio);
        const QPixmap pixmap = ToolIcon(index).pixmap(IconSize, ratio);
        QCOMPARE(pixmap.size(), IconSize * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const QImage image = pixmap.toImage();
        const int opaque =
            CountPixels(image, [&](int x, int y) { return qAlpha(image.pixel(x, y)) >= 250; });
        QVERIFY2(opaque >= 8 * ratio * ratio, qPrintable(QString::number(opaque)));
    }

    void sharpAtDoubleRatio_data() { AddButtonRows(); }
    void sharpAtDoubleRatio()
    {
        QFETCH(int, index);
        const QImage fine = Render(index, 2);
        const QImage coarse = Render(index, 1);
        const int mixedBlocks = CountPixels(coarse, [&](int x, int y) {
            const QRgb corner = fine.pixel(2 * x, 2 * y);
            return Distance(corner, fine.pixel(2 * x + 1, 2 * y)) > 16 ||
                   Distance(corner, fine.pixel(2 * x, 2 * y + 1)) > 16 ||
                   Distance(corner, fine.pixel(2 * x + 1, 2 * y + 1)) > 16;
        });
        QVERIFY2(mixedBlocks > 0, "no finer detail than a blocky enlargement of 16 x 16");
        const QImage blownUp = coarse.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int unlike = CountDifferentPixels(fine, blownUp, 64);
        QVERIFY2(unlike >= 16,
                 qPrintable(QStringLiteral("only %1 pixels unlike a smooth enlargement").arg(unlike)));
    }

    void paintUsesDeviceResolution_data() { AddButtonRows(); }
    void paintUsesDeviceResolution()
    {
        QFETCH(int, index);
        QImage target(IconSize * 2, QImage::Format_ARGB32);
        target.setDevicePixelRatio(2);
        target.fill(Qt::transparent);
        {
            QPainter painter(&target);
            ToolIcon(index).paint(&painter, QRect(QPoint(0, 0), IconSize));
        }
        target.setDevicePixelRatio(1);
        QCOMPARE(CountDifferentPixels(target, Render(index, 2), 2), 0);
    }

    void legibleOnTheme_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        for (const int index : ButtonIndexes) {
            QTest::addRow("%d light", index) << index << QColor(0xef, 0xef, 0xef) << QColor(0, 0, 0);
            QTest::addRow("%d dark", index) << index << QColor(0x35, 0x35, 0x35) << QColor(0xe6, 0xe6, 0xe6);
        }
    }
    void legibleOnTheme()
    {
        QFETCH(int, index);
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        for (const qreal ratio : {1.0, 2.0}) {
            const double contrast = EdgeContrast(Render(index, ratio), window);
            QVERIFY2(contrast >= 0.75, qPrintable(QStringLiteral("%1 at %2x").arg(contrast).arg(ratio)));
        }
    }

    // A button's icon is painted once for each size and state its buttons show, and again
    // only when the theme changes its outline.
    void paintedOnceAndAgainForANewTheme()
    {
        const QIcon icon = ToolIcon(4);
        const QPixmap light = icon.pixmap(IconSize, 1.0);
        QCOMPARE(icon.pixmap(IconSize, 1.0).cacheKey(), light.cacheKey());
        QPalette dark;
        dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
        QApplication::setPalette(dark);
        const QImage shownDark =
            icon.pixmap(IconSize, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shownDark, Render(4, 1));
        QVERIFY(shownDark != light.toImage().convertToFormat(QImage::Format_ARGB32));
        QApplication::setPalette(QPalette());
        QCOMPARE(icon.pixmap(IconSize, 1.0).toImage(), light.toImage());
    }

    // In the default theme the strip's sizes at scales 1, 1.5 and 2 come painted from the build,
    // and show exactly what painting them now gives, enabled and greyed out alike.
    void prepaintedShowsWhatPaintingGives_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("ratio");
        for (const int index : ButtonIndexes)
            for (const qreal ratio : {1.0, 1.5, 2.0})
                QTest::addRow("%d@%gx", index, ratio) << index << ratio;
    }
    void prepaintedShowsWhatPaintingGives()
    {
        QFETCH(int, index);
        QFETCH(qreal, ratio);
        const QSize size = IconSize * ratio;
        const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
        const QImage prepainted = Prepainted(index, size, ink.rgba());
        QVERIFY(!prepainted.isNull());
        const QImage painted = RenderToolArt(ToolArtFor(index), size, IconStyle{ink});
        QCOMPARE(prepainted, painted);
        QCOMPARE(Render(index, ratio), painted.convertToFormat(QImage::Format_ARGB32));
        const QImage disabled = Render(index, ratio, QIcon::Disabled);
        QVERIFY(disabled != Render(index, ratio));
        QCOMPARE(Prepainted(index, size, ink.rgba()), painted); // greying out copied it
        QVERIFY(Prepainted(index, size, qRgb(0xe6, 0xe6, 0xe6)).isNull());
        QVERIFY(Prepainted(index, size + QSize(1, 1), ink.rgba()).isNull());
    }

    void disabledIsGreyedOut_data() { AddButtonRows(); }
    void disabledIsGreyedOut()
    {
        QFETCH(int, index);
        const QImage normal = Render(index, 1);
        const QImage disabled = Render(index, 1, QIcon::Disabled);
        QVERIFY(CountDifferentPixels(normal, disabled, 16) > 0);
        const int coloured = CountPixels(disabled, [&](int x, int y) {
            const QRgb p = disabled.pixel(x, y);
            const auto [low, high] = std::minmax({qRed(p), qGreen(p), qBlue(p)});
            return qAlpha(p) > 0 && high - low > 2;
        });
        QCOMPARE(coloured, 0);
        const auto solid = [](const QImage& image) {
            return CountPixels(image, [&](int x, int y) { return qAlpha(image.pixel(x, y)) >= 200; });
        };
        QCOMPARE(solid(disabled), 0);
        QVERIFY(solid(normal) > 0);
    }

    void otherModesShowNormalPicture_data() { AddButtonRows(); }
    void otherModesShowNormalPicture()
    {
        QFETCH(int, index);
        const QImage normal = Render(index, 1);
        QCOMPARE(Render(index, 1, QIcon::Active), normal);
        QCOMPARE(Render(index, 1, QIcon::Selected), normal);
        QCOMPARE(Render(index, 1, QIcon::Normal, QIcon::On), normal);
        QCOMPARE(Render(index, 1, QIcon::Active, QIcon::On), normal);
    }

    void iconsDifferFromEachOther()
    {
        const std::span<const int> indexes(ButtonIndexes);
        for (std::size_t i = 0; i < indexes.size(); ++i)
            for (const int other : indexes.subspan(i + 1)) {
                const int unlike = CountDifferentPixels(Render(indexes[i], 1), Render(other, 1), 48);
                QVERIFY2(unlike >= 16, qPrintable(QStringLiteral("%1 and %2 differ in only %3 pixels")
                                                      .arg(indexes[i]).arg(other).arg(unlike)));
            }
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
