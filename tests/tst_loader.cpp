/*
 * Checks the picture loader from files and from clipboard bytes: which formats it takes, how it
 * lays transparency over a background, what it refuses and with what reason. Each test builds its
 * input in memory, mostly writes it to a temporary folder, loads it and compares pixels or the
 * error text. Inputs that would be enormous are small files whose headers are altered to claim a
 * large size, so refusals can be tested without the memory. Several tests pass a canvas size,
 * which limits the result to the top-left part that would be visible.
 */
#include "Damage.h"
#include "Fixtures.h"
#include "files/PictureLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Red sits in the first corner and blue in the opposite one, so a flipped picture or swapped red
// and blue channels would not compare equal.
QImage Sample()
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(4, 2, qRgb(0, 0, 255));
    return image;
}

// Smooth, as a photograph is: a progressive encoding of it has scans of very little data.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Writing whole QRgb values is valid because Format_RGB32 stores each pixel in four bytes.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, 128);
    }
    return image;
}

// A small progressive JPEG whose frame header claims the size, all components at full
// resolution; the decoder has to keep two bytes for every sample of every component.
QByteArray ProgressiveDeclaring(int w, int h)
{
    QByteArray jpeg = fixtures::ProgressiveJpeg(Gradient(16, 16));
    const int sof = damage::JpegSegmentAt(jpeg, 0xC2);
    // From the marker at sof, two marker bytes, two length bytes and one precision byte come
    // first, so the height is at +5 and the width at +7, both big-endian. The component count
    // follows at +9.
    jpeg = damage::Be16(damage::Be16(jpeg, sof + 5, quint16(h)), sof + 7, quint16(w));
    // Each component takes three bytes from +10: identifier, sampling factors, table number. That
    // puts the first sampling byte at +11, and 0x11 means one by one, so no component is stored at
    // reduced size.
    for (int c = 0; c < uchar(jpeg[sof + 9]); ++c)
        jpeg[sof + 11 + 3 * c] = char(0x11);
    return jpeg;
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
        // Dropping the first 14 bytes removes the BMP file header and leaves the bare bitmap
        // header with its pixels.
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
        // The exact format matters as well as the pixels: loaded pictures come back as RGB32
        // whatever the file held.
        QCOMPARE(loaded.image.format(), QImage::Format_RGB32);
        QCOMPARE(loaded.image, Sample());
        // The same bytes from the clipboard read as their file does.
        const LoadedPicture pasted = LoadPictureBytes(bytes, "pasted", White, QSize(640, 480));
        QVERIFY2(pasted.ok(), qPrintable(pasted.error));
        QCOMPARE(pasted.image, Sample());
    }

    void jpegLoads()
    {
        QImage flat(8, 8, QImage::Format_RGB32);
        flat.fill(qRgb(200, 100, 50));
        QVERIFY(fixtures::Write(Path("a.jpg"), fixtures::Encoded(flat, "JPEG", 100)));
        const LoadedPicture loaded = LoadPicture(Path("a.jpg"), White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(8, 8));
        // JPEG is lossy even at quality 100, so the red value may be off by up to 5.
        QVERIFY(qAbs(qRed(loaded.image.pixel(3, 3)) - 200) < 6);
    }

    void gifGivesItsFirstFrameOverTheBackground()
    {
        const QList<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        // The second frame is blue all over, so returning it, or drawing it over the first, would
        // fail the checks below. Palette entry 0 is black but transparent, and the background is a
        // different colour, so the two cannot be confused.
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
        // Black at alpha 128 lets 127 of 255 parts of the white background through, which gives
        // 127 in each channel.
        QCOMPARE(loaded.image.pixel(2, 0), qRgb(127, 127, 127));
    }

    // No path counts as success with a null image, so a caller has to look at the image as well as
    // at ok().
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
        QTest::addRow("missing") << "" << QByteArray() << "No such file or directory";
        QTest::addRow("random bytes") << "noise.png" << noise << "not a BMP";
        QTest::addRow("truncated png") << "cut.png" << png.left(png.size() / 2) << "";
        // The size is refused from what the header declares, and the reason quotes that size.
        QTest::addRow("declares 100000 x 100000") << "huge.png" << fixtures::PngDeclaring(100000, 100000)
                                                  << "too large (100000 x 100000";
        // At four bytes a pixel this is 8193 x 8192 x 4 = 268,468,224 bytes, just over the
        // 268,435,456 of 256 MiB.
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
        // The row without a name stands for a missing file: nothing is written, and the path
        // points to a file that does not exist.
        const QString path = name.isEmpty() ? Path("does-not-exist.bmp") : Path(name);
        if (!name.isEmpty())
            QVERIFY(fixtures::Write(path, bytes));
        const LoadedPicture loaded = LoadPicture(path, White);
        QVERIFY(!loaded.ok());
        QVERIFY(loaded.image.isNull());
        QVERIFY2(loaded.error.contains(reason), qPrintable(loaded.error));
        // A missing file has no bytes to paste, so that row ends here.
        if (name.isEmpty())
            return;
        // Bytes from the clipboard meet the same checks, with the same reason.
        const LoadedPicture pasted = LoadPictureBytes(bytes, "pasted", White, QSize(640, 480));
        QVERIFY(!pasted.ok());
        QCOMPARE(pasted.error, loaded.error);
    }

    // Each scan takes the decoder over every block of the picture, whatever little data it
    // has: too many for the picture's size are refused before decoding.
    void manyScansAreRefused_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("scans");
        QTest::addColumn<bool>("refused");
        // No single count decides: 990 scans pass at 256 x 256, while only 600 are refused at 3000
        // x 3000, where each scan covers over a hundred times as many blocks.
        QTest::addRow("256 x 256, 990 scans") << 256 << 990 << false;
        QTest::addRow("256 x 256, 1,200 scans") << 256 << 1200 << true;
        QTest::addRow("3000 x 3000, 600 scans") << 3000 << 600 << true;
    }
    void manyScansAreRefused()
    {
        QFETCH(int, side);
        QFETCH(int, scans);
        QFETCH(bool, refused);
        // The decoder warns of every scan's missing data.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        const QByteArray jpeg = fixtures::WithScans(fixtures::ProgressiveJpeg(Gradient(side, side)), scans);
        // Confirms that the fixture made the number of scans the row asks for. FF DA opens a scan,
        // and inside compressed data an FF byte is followed by a zero or a restart marker, so
        // picture data is not counted by mistake.
        QCOMPARE(int(jpeg.count("\xFF\xDA")), scans);
        QVERIFY(fixtures::Write(Path("scans.jpg"), jpeg));
        QElapsedTimer timer;
        timer.start();
        const LoadedPicture loaded = LoadPicture(Path("scans.jpg"), White);
        // The time is only reported. No limit is checked, so a slow machine cannot fail the test.
        qInfo("%d scans of %d x %d in %lld bytes: %lld ms", scans, side, side,
              qint64(jpeg.size()), timer.elapsed());
        QCOMPARE(!loaded.ok(), refused);
        if (refused)
            QVERIFY2(loaded.error.startsWith("the picture is made of too many scans"),
                     qPrintable(loaded.error));
    }

    // What a decoder holds is counted in its own format: 8 bytes a pixel for 16-bit colour,
    // every coefficient of a progressive JPEG.
    void decodingPastTheLimitIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Eight bytes a pixel make 288,000,000 bytes, over 256 MiB, although the same picture in
        // RGB32 would need only 144,000,000 and fit.
        QTest::addRow("16-bit RGBA PNG, 6000 x 6000") << fixtures::PngDeclaring(6000, 6000, 16, 6);
        // Three components of two bytes each make 7000 x 7000 x 6 = 294,000,000 bytes, while the
        // finished RGB32 image would be 196,000,000 and fit.
        QTest::addRow("progressive JPEG, 7000 x 7000") << ProgressiveDeclaring(7000, 7000);
    }
    void decodingPastTheLimitIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        QVERIFY(fixtures::Write(Path("big"), bytes));
        // QSize() is an invalid size and sets no canvas. The second round shows that a small
        // canvas does not rescue these pictures, since the decoder would have to hold them whole
        // anyway.
        for (const QSize canvas : {QSize(), QSize(640, 480)}) {
            const LoadedPicture loaded = LoadPicture(Path("big"), White, canvas);
            QVERIFY(!loaded.ok());
            QVERIFY2(loaded.error.startsWith("the picture is too large ("), qPrintable(loaded.error));
        }
    }

    // Only the top-left part that the canvas shows comes back, converted and laid over the
    // background; a smaller picture comes back whole.
    void onlyWhatTheCanvasShows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("tolerance");
        QImage alpha = Sample().convertToFormat(QImage::Format_ARGB32);
        // Lies inside the 4 x 2 part that is kept, so the cut picture has to be laid over the
        // background too.
        alpha.setPixel(1, 1, qRgba(0, 0, 0, 0));
        const QImage indexed = Sample().convertToFormat(QImage::Format_Indexed8);
        const QImage wide = Gradient(400, 300);
        QTest::addRow("bmp") << fixtures::Encoded(Sample(), "BMP") << QSize(4, 2) << 0;
        QTest::addRow("8-bit bmp") << fixtures::Encoded(indexed, "BMP") << QSize(4, 2) << 0;
        QTest::addRow("dib") << fixtures::Encoded(Sample(), "BMP").mid(14) << QSize(4, 2) << 0;
        QTest::addRow("png") << fixtures::Encoded(Sample(), "PNG") << QSize(4, 2) << 0;
        QTest::addRow("png with alpha") << fixtures::Encoded(alpha, "PNG") << QSize(4, 2) << 0;
        QTest::addRow("indexed png") << fixtures::Encoded(indexed, "PNG") << QSize(4, 2) << 0;
        QTest::addRow("canvas larger") << fixtures::Encoded(Sample(), "PNG") << QSize(640, 480) << 0;
        // 123 x 45 is no multiple of the 8 x 8 JPEG block, so the cut runs through blocks. JPEG
        // rows allow each channel to differ by 8, the lossless ones by nothing.
        QTest::addRow("jpeg") << fixtures::Encoded(wide, "JPEG", 95) << QSize(123, 45) << 8;
        QTest::addRow("progressive jpeg") << fixtures::ProgressiveJpeg(wide) << QSize(123, 45) << 8;
        // The canvas is narrower but taller than the 400 x 300 picture, so the result is 50 x 300.
        QTest::addRow("jpeg, canvas taller") << fixtures::Encoded(wide, "JPEG", 95) << QSize(50, 480) << 8;
    }
    void onlyWhatTheCanvasShows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, canvas);
        QFETCH(int, tolerance);
        QVERIFY(fixtures::Write(Path("part"), bytes));
        // Loaded without a canvas, this is the reference that the cut version is compared with.
        const LoadedPicture whole = LoadPicture(Path("part"), White);
        const LoadedPicture part = LoadPicture(Path("part"), White, canvas);
        QVERIFY2(part.ok(), qPrintable(part.error));
        QCOMPARE(part.image.format(), QImage::Format_RGB32);
        // Each side takes the smaller value: 5 x 3 on a 4 x 2 canvas gives 4 x 2, and on 640 x 480
        // it stays 5 x 3.
        QCOMPARE(part.image.size(), whole.image.size().boundedTo(canvas));
        for (int y = 0; y < part.image.height(); ++y)
            for (int x = 0; x < part.image.width(); ++x) {
                const QRgb a = part.image.pixel(x, y), b = whole.image.pixel(x, y);
                // The worst of the three channels counts, so an error in one colour is not
                // averaged away.
                const int off = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                          qAbs(qBlue(a) - qBlue(b))});
                QVERIFY2(off <= tolerance, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
            }
    }

    // A JPEG's decoder makes only the rows the canvas shows, so a picture far past the limit
    // in pixels still opens.
    void hugeJpegOpensItsTopLeft()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        QByteArray jpeg = fixtures::Encoded(Gradient(16, 16), "JPEG");
        const int sof = damage::JpegSegmentAt(jpeg, 0xC0);
        // The baseline header now claims 20000 x 20000, which is 1,600,000,000 bytes as RGB32,
        // while the data still covers only 16 x 16. The pixels beyond it mean nothing, so only the
        // size of the result is checked.
        jpeg = damage::Be16(damage::Be16(jpeg, sof + 5, 20000), sof + 7, 20000);
        QVERIFY(fixtures::Write(Path("huge.jpg"), jpeg));
        // The same file without a canvas must fail, which shows that it is the canvas that lets it
        // open.
        QVERIFY(!LoadPicture(Path("huge.jpg"), White).ok());
        const LoadedPicture part = LoadPicture(Path("huge.jpg"), White, QSize(640, 480));
        QVERIFY2(part.ok(), qPrintable(part.error));
        QCOMPARE(part.image.size(), QSize(640, 480));
    }

    // The decoding limit a load sets holds for its own reader only: other readers of the
    // process, Qt's among them, keep theirs.
    void aLoadLeavesOtherReadersTheirLimit()
    {
        // allocationLimit is a static setting of QImageReader shared by the whole process, so a
        // load that changed it would affect unrelated code.
        const int before = QImageReader::allocationLimit();
        QVERIFY(fixtures::Write(Path("tiny.png"), fixtures::Encoded(Sample(), "PNG")));
        QVERIFY(LoadPicture(Path("tiny.png"), White, QSize(640, 480)).ok());
        QCOMPARE(QImageReader::allocationLimit(), before);
        // Decodes to 1200 x 900 x 4 = 4,320,000 bytes, more than the 640 x 480 canvas of the load
        // above needs. It would fail here if a tight limit from that load were left behind.
        const QByteArray large = fixtures::Encoded(Gradient(1200, 900), "PNG");
        QVERIFY(!QImage::fromData(large).isNull());
    }

    void folderIsNotAPicture()
    {
        // The folder has a picture's extension, so the name alone does not give it away, and the
        // reason has to say that it is a folder.
        QVERIFY(QDir(dir.path()).mkpath("folder.bmp"));
        const LoadedPicture loaded = LoadPicture(Path("folder.bmp"), White);
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error.contains("folder"), qPrintable(loaded.error));
    }
};

// QImage and its readers work without a window system, so this test runs with a plain
// QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
