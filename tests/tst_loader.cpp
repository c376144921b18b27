#include "Fixtures.h"
#include "files/PictureLoader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>


namespace {

QImage Sample()
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(4, 2, qRgb(0, 0, 255));
    return image;
}

} // namespace

class TestLoader : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void decidesByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("bmp") << "a.bmp" << fixtures::Encoded(Sample(), "BMP");
        QTest::addRow("png") << "a.png" << fixtures::Encoded(Sample(), "PNG");
        QTest::addRow("png named .bmp") << "png.bmp" << fixtures::Encoded(Sample(), "PNG");
        QTest::addRow("bmp named .dib") << "a.dib" << fixtures::Encoded(Sample(), "BMP");
        QTest::addRow("dib without file header") << "bare.dib"
                                                 << fixtures::Encoded(Sample(), "BMP").mid(14);
        QTest::addRow("bmp without extension") << "picture" << fixtures::Encoded(Sample(), "BMP");
        QTest::addRow("name with spaces and ünïcode") << "mein Bild ä.png"
                                                      << fixtures::Encoded(Sample(), "PNG");
    }
    void decidesByContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(fixtures::Write(Path(name), bytes));
        const LoadedPicture loaded = LoadPicture(Path(name), White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.format(), QImage::Format_RGB32);
        QCOMPARE(loaded.image, Sample());
    }

    void jpegLoads()
    {
        QImage flat(8, 8, QImage::Format_RGB32);
        flat.fill(qRgb(200, 100, 50));
        QVERIFY(fixtures::Write(Path("a.jpg"), fixtures::Encoded(flat, "JPEG", 100)));
        const LoadedPicture loaded = LoadPicture(Path("a.jpg"), White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(8, 8));
        QVERIFY(qAbs(qRed(loaded.image.pixel(3, 3)) - 200) < 6);
    }

    void gifGivesItsFirstFrameOverTheBackground()
    {
        const QList<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        const QByteArray gif = fixtures::Gif(2, 2, {{0, 1, 2, 3}, {3, 3, 3, 3}}, palette, true);
        QVERIFY(fixtures::Write(Path("a.gif"), gif));
        const LoadedPicture loaded = LoadPicture(Path("a.gif"), RGB(10, 20, 30));
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.format(), QImage::Format_RGB32);
        QCOMPARE(loaded.image.pixel(0, 0), qRgb(10, 20, 30)); // transparent
        QCOMPARE(loaded.image.pixel(1, 0), qRgb(255, 0, 0));
        QCOMPARE(loaded.image.pixel(0, 1), qRgb(0, 255, 0));
        QCOMPARE(loaded.image.pixel(1, 1), qRgb(0, 0, 255));
    }

    void transparencyIsLaidOverTheBackground()
    {
        QImage alpha(3, 1, QImage::Format_ARGB32);
        alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
        alpha.setPixel(1, 0, qRgba(255, 0, 0, 255));
        alpha.setPixel(2, 0, qRgba(0, 0, 0, 128));
        QVERIFY(fixtures::Write(Path("alpha.png"), fixtures::Encoded(alpha, "PNG")));
        const LoadedPicture loaded = LoadPicture(Path("alpha.png"), White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.format(), QImage::Format_RGB32);
        QCOMPARE(loaded.image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(loaded.image.pixel(1, 0), qRgb(255, 0, 0));
        QCOMPARE(loaded.image.pixel(2, 0), qRgb(127, 127, 127));
    }

    void emptyPathIsNoPicture()
    {
        const LoadedPicture loaded = LoadPicture(QString(), White);
        QVERIFY(loaded.ok());
        QVERIFY(loaded.image.isNull());
    }

    void failuresGiveAReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray noise = fixtures::RandomBytes(4096, 7);
        const QByteArray png = fixtures::Encoded(Sample(), "PNG");
        QTest::addRow("missing") << "" << QByteArray() << "no such file";
        QTest::addRow("random bytes") << "noise.png" << noise << "not a BMP";
        QTest::addRow("truncated png") << "cut.png" << png.left(png.size() / 2) << "";
        QTest::addRow("declares 100000 x 100000") << "huge.png" << fixtures::PngDeclaring(100000, 100000)
                                                  << "too large (100000 x 100000";
        QTest::addRow("just past 256 MiB") << "big.png" << fixtures::PngDeclaring(8193, 8192) << "too large";
        QTest::addRow("empty file") << "empty.bmp" << QByteArray("") << "empty";
        QTest::addRow("text") << "notes.bmp" << QByteArray("hello, world\n") << "not a BMP";
        QTest::addRow("svg is not taken") << "a.png"
                                          << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' "
                                                        "width='4' height='4'/>")
                                          << "not a BMP";
    }
    void failuresGiveAReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = name.isEmpty() ? Path("does-not-exist.bmp") : Path(name);
        if (!name.isEmpty())
            QVERIFY(fixtures::Write(path, bytes));
        const LoadedPicture loaded = LoadPicture(path, White);
        QVERIFY(!loaded.ok());
        QVERIFY(loaded.image.isNull());
        QVERIFY2(loaded.error.contains(reason), qPrintable(loaded.error));
    }

    void folderIsNotAPicture()
    {
        QVERIFY(QDir(dir.path()).mkpath("folder.bmp"));
        const LoadedPicture loaded = LoadPicture(Path("folder.bmp"), White);
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error.contains("folder"), qPrintable(loaded.error));
    }
};

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
