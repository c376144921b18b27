#include "panel/icons/AppIcon.h"
#include "panel/icons/Prepainted.h"

#include <QApplication>
#include <QPainter>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

int Opaque(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) >= 250 ? 1 : 0;
    return count;
}

} // namespace

// The application icon: the hand-written SVG the desktop installs, and the same picture painted
// for the program's windows.
class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(DAUB_ICON_FILE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        text_ = QString::fromUtf8(file.readAll());
    }

    // Desktops drop an icon that does not parse or that points at paint servers it never
    // defines, so read it the way they would.
    void isWellFormedSquareSvg()
    {
        QXmlStreamReader xml(text_);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        QCOMPARE(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
        const QStringList viewBox =
            xml.attributes().value("viewBox").toString().split(' ', Qt::SkipEmptyParts);
        QCOMPARE(viewBox.size(), 4);
        QVERIFY(viewBox[2].toDouble() > 0);
        QCOMPARE(viewBox[2], viewBox[3]);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(QStringLiteral("line %1: %2").arg(xml.lineNumber())
                                                 .arg(xml.errorString())));
    }

    void everyReferenceIsDefined()
    {
        QSet<QString> ids;
        QXmlStreamReader xml(text_);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute("id"))
                ids.insert(xml.attributes().value("id").toString());
        const QRegularExpression reference(QStringLiteral(R"(url\(#([^)]+)\))"));
        for (const QRegularExpressionMatch& match : reference.globalMatch(text_))
            QVERIFY2(ids.contains(match.captured(1)), qPrintable(match.captured(1)));
    }

    void windowIconAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        for (const QSize size : AppIconSizes())
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%d@%gx", size.width(), ratio) << size << ratio;
    }
    void windowIconAtEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QPixmap pixmap = AppIcon().pixmap(size, ratio);
        QCOMPARE(pixmap.size(), size * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        // The board covers about half the square: neither blank nor a filled square.
        const double covered = double(Opaque(pixmap.toImage())) / (pixmap.width() * pixmap.height());
        QVERIFY2(covered > 0.4 && covered < 0.8, qPrintable(QString::number(covered)));
    }

    // The build paints the sizes the window system is offered, so that start-up paints none:
    // they must be the art's pixels, and the icon must show them.
    void prepaintedAsPainted_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : AppIconSizes())
            QTest::addRow("%d", size.width()) << size;
    }
    void prepaintedAsPainted()
    {
        QFETCH(QSize, size);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        PaintAppIconAt(painter, size);
        painter.end();
        QCOMPARE(PrepaintedAppIcon(size), painted);
        QCOMPARE(AppIcon().pixmap(size, 1).toImage(), painted);
        QVERIFY(PrepaintedAppIcon(size + QSize(1, 1)).isNull());
        QVERIFY(PrepaintedAppIcon(QSize(size.width(), size.height() + 1)).isNull());
    }

    void sharpAtDoubleRatio()
    {
        const QImage fine = AppIcon().pixmap(QSize(32, 32), 2).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage coarse = AppIcon().pixmap(QSize(32, 32), 1).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage blownUp = coarse.scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int unlike = 0;
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x) {
                const QRgb a = fine.pixel(x, y), b = blownUp.pixel(x, y);
                unlike += std::abs(qGray(a) - qGray(b)) > 48 || std::abs(qAlpha(a) - qAlpha(b)) > 48;
            }
        QVERIFY2(unlike >= 64, qPrintable(QStringLiteral("only %1 pixels unlike an enlargement").arg(unlike)));
    }

    // What main() does: every window of the program shows the icon, at all its sizes.
    void windowsShowTheIcon()
    {
        QApplication::setWindowIcon(AppIcon());
        QWidget window;
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(window.windowIcon().availableSizes(), AppIconSizes());
        QApplication::setWindowIcon(QIcon());
    }

private:
    QString text_;
};

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
