#include "panel/icons/AppIcon.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

// The window icon is painted in code for a quick start; it must stay the picture of the SVG that
// the desktop shows for the program.
class TestIconSvg : public QObject {
    Q_OBJECT

private slots:
    void paintsTheSvgPicture_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : {16, 32, 64, 256})
            QTest::addRow("%d", side) << side;
    }
    void paintsTheSvgPicture()
    {
        QFETCH(int, side);
        QSvgRenderer svg(QStringLiteral(DAUB_ICON_FILE));
        QVERIFY(svg.isValid());
        QImage expected(side, side, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            svg.render(&painter);
        }
        expected.convertTo(QImage::Format_ARGB32);
        const QImage painted =
            AppIcon().pixmap(QSize(side, side), 1).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(painted.size(), expected.size());
        int far = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = painted.pixel(x, y), b = expected.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                far += d > 24 ? 1 : 0;
            }
        // Edges may round a little differently; the picture may not.
        QVERIFY2(far <= side * side / 200, qPrintable(QStringLiteral("%1 pixels differ").arg(far)));
    }
};

QTEST_MAIN(TestIconSvg)
#include "tst_iconsvg.moc"
