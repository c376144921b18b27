#include "files/BmpWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

#include <random>

namespace {

QImage Pixels(QSize size, QImage::Format format, std::uint32_t seed)
{
    QImage image(size, format);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random());
    return image;
}

QByteArray Ours(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return WriteBmp24(image, buffer) ? bytes : QByteArray();
}

QByteArray Qts(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(image);
    return bytes;
}

} // namespace

class TestBmp : public QObject {
    Q_OBJECT

private slots:
    // Qt's own writer is the reference, byte for byte: headers, row order, colour order and
    // the zero padding that brings each row to a multiple of four bytes.
    void matchesQtsWriter_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("one pixel") << QSize(1, 1);
        QTest::addRow("two wide, padded by two") << QSize(2, 3);
        QTest::addRow("three wide, padded by three") << QSize(3, 2);
        QTest::addRow("four wide, no padding") << QSize(4, 5);
        QTest::addRow("seven wide, a packed group and a tail") << QSize(7, 4);
        QTest::addRow("643 wide") << QSize(643, 9);
        QTest::addRow("taller than one band of rows") << QSize(1000, 400);
        QTest::addRow("more bands than are packed ahead") << QSize(1001, 2000);
    }
    void matchesQtsWriter()
    {
        QFETCH(QSize, size);
        QImage image = Pixels(size, QImage::Format_RGB32, 11);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(3780);
        const QByteArray ours = Ours(image);
        QVERIFY(!ours.isEmpty());
        QCOMPARE(ours, Qts(image));
    }

    void otherFormatsLoseTheirAlpha()
    {
        const QImage image = Pixels(QSize(6, 3), QImage::Format_ARGB32, 5);
        QCOMPARE(Ours(image), Qts(image.convertToFormat(QImage::Format_RGB32)));
    }

    // Only the size asked for is written, read in place from a buffer that may be larger.
    void writesThePartOfABuffer()
    {
        const QImage buffer = Pixels(QSize(9, 5), QImage::Format_RGB32, 3);
        QByteArray bytes;
        const SinkOf sink([&bytes](const uchar* data, qsizetype size) {
            bytes.append(reinterpret_cast<const char*>(data), size);
            return true;
        });
        QCOMPARE(WriteBmp24(buffer, QSize(6, 4), sink), BmpWritten::Whole);
        QCOMPARE(bytes, Qts(buffer.copy(0, 0, 6, 4)));
        const SinkOf refuses([](const uchar*, qsizetype) { return false; });
        QCOMPARE(WriteBmp24(buffer, QSize(6, 4), refuses), BmpWritten::SinkRefused);
        QCOMPARE(WriteBmp24(buffer, QSize(0, 4), sink), BmpWritten::Empty);
    }

    // A sink that refuses part-way hears of nothing after, and the packing ahead stops.
    void refusalPartWayEndsTheWriting()
    {
        const QImage image = Pixels(QSize(2000, 1500), QImage::Format_RGB32, 7);
        int calls = 0;
        const SinkOf refusesTheThird([&calls](const uchar*, qsizetype) { return ++calls < 3; });
        QCOMPARE(WriteBmp24(image, image.size(), refusesTheThird), BmpWritten::SinkRefused);
        QCOMPARE(calls, 3);
    }

    void reportsADeviceThatRefuses()
    {
        QByteArray bytes;
        QBuffer readOnly(&bytes);
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY(!WriteBmp24(Pixels(QSize(4, 4), QImage::Format_RGB32, 1), readOnly));
        QVERIFY(!WriteBmp24(QImage(), readOnly));
    }
};

QTEST_APPLESS_MAIN(TestBmp)
#include "tst_bmp.moc"
