#include "Ascii.h"
#include "Fixtures.h"
#include "files/PictureLoader.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList Rows{"rgbr", "gbrg", "brgb"};

// The picture above as a bitmap of so many bits a pixel; colour 0 is red, never the background.
QByteArray Bitmap(int bits)
{
    QImage image = ascii::Image(Rows);
    if (bits == 1) {
        image = ascii::Image({"r#r#", "#r#r", "rr##"});
        image = image.convertToFormat(QImage::Format_Mono, {qRgb(255, 0, 0), qRgb(0, 0, 0)});
    } else if (bits < 24) {
        QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        // More than 16 colours make Qt write 8 bits a pixel, else 4.
        for (int i = 0; bits == 8 && i < 17; ++i)
            colours << qRgb(i, i, 100);
        image = image.convertToFormat(QImage::Format_Indexed8, colours);
    }
    return fixtures::Encoded(image, "BMP");
}

const QList<QRgb> RleColours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};

// Bottom row first: "rrgg"; then "b", a jump of two, "#"; then "bb" and the end of the picture.
const QByteArray Rle8("\x02\x00\x02\x01\x00\x00"
                      "\x01\x02\x00\x02\x02\x00\x01\x03\x00\x00"
                      "\x02\x02\x00\x01",
                      20);
const QStringList Rle8Rows{"bb..", "b..#", "rrgg"};
// Bottom row first: a run of four alternating colours 0 and 1; then three colours given one by
// one, and the end of the picture one pixel early.
const QByteArray Rle4("\x04\x01\x00\x00\x00\x03\x21\x30\x00\x01", 10);

} // namespace

// What a bitmap's file lacks, or its data never sets, shows the background; a file that
// ends early may be refused instead. Never is it what memory held before.
class TestBmpGaps : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int n = 0;

private slots:
    void missingPixelsShowTheBackground_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("mayRefuse"); // as damaged; a whole file must load

        const QStringList topLacking{"....", Rows[1], Rows[2]};
        for (const int bits : {24, 8, 4}) {
            const QByteArray whole = Bitmap(bits);
            QTest::addRow("%d-bit, whole", bits) << whole << Rows << false;
            QTest::addRow("%d-bit, last byte cut", bits) << whole.chopped(1) << topLacking << true;
            QTest::addRow("%d-bit DIB, last byte cut", bits) << whole.mid(14).chopped(1) << topLacking << true;
        }
        const QByteArray mono = Bitmap(1);
        QTest::addRow("1-bit, whole") << mono << QStringList{"r#r#", "#r#r", "rr##"} << false;
        QTest::addRow("1-bit, last row cut") << mono.chopped(4) << QStringList{"....", "#r#r", "rr##"} << true;
        QTest::addRow("24-bit, only the headers") << Bitmap(24).left(54) << QStringList{"....", "....", "...."} << true;

        QTest::addRow("RLE8 with a jump and an early end") << fixtures::RleBmp(4, 3, 8, RleColours, Rle8)
                                                          << Rle8Rows << false;
        QTest::addRow("RLE8 DIB") << fixtures::RleBmp(4, 3, 8, RleColours, Rle8, false) << Rle8Rows << false;
        QTest::addRow("RLE8 top-down") << fixtures::RleBmp(4, -3, 8, RleColours, Rle8)
                                       << QStringList{"rrgg", "b..#", "bb.."} << false;
        QTest::addRow("RLE8 cut before its last row") << fixtures::RleBmp(4, 3, 8, RleColours, Rle8.chopped(4))
                                                      << QStringList{"....", "b..#", "rrgg"} << true;
        QTest::addRow("RLE8 cut inside a jump") << fixtures::RleBmp(4, 3, 8, RleColours, Rle8.left(9))
                                                << QStringList{"....", "b...", "rrgg"} << true;
        QTest::addRow("RLE4 with an early end") << fixtures::RleBmp(4, 2, 4, RleColours, Rle4)
                                                << QStringList{"bg#.", "rgrg"} << false;
        QTest::addRow("RLE4 cut in a row") << fixtures::RleBmp(4, 2, 4, RleColours, Rle4.left(7))
                                           << QStringList{"bg..", "rgrg"} << true;
    }
    void missingPixelsShowTheBackground()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(bool, mayRefuse);
        // An earlier picture of the same size leaves its pixels in memory that may be reused.
        const QString earlier = dir.filePath(QStringLiteral("earlier %1.bmp").arg(n));
        QVERIFY(fixtures::Write(earlier, fixtures::Encoded(ascii::Image({"yyyy", "yyyy", "yyyy"}), "BMP")));
        QVERIFY(LoadPicture(earlier, White).ok());

        const QString path = dir.filePath(QStringLiteral("picture %1.bmp").arg(n++));
        QVERIFY(fixtures::Write(path, bytes));
        const LoadedPicture loaded = LoadPicture(path, White);
        if (!loaded.ok() && mayRefuse) {
            QVERIFY2(loaded.error == QStringLiteral("the picture is damaged or incomplete")
                         || loaded.error.startsWith(QStringLiteral("the file is too short for the ")),
                     qPrintable(loaded.error));
            return;
        }
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(int(expected[0].size()), int(expected.size())));
        COMPARE_ASCII(loaded.image, expected);
    }

    // Only the part a canvas shows is made, and the pixels the data skips there still show the
    // background.
    void partOfARunLengthBitmap()
    {
        const QString path = dir.filePath("part.bmp");
        QVERIFY(fixtures::Write(path, fixtures::RleBmp(4, 3, 8, RleColours, Rle8)));
        const LoadedPicture loaded = LoadPicture(path, White, QSize(3, 2));
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(3, 2));
        COMPARE_ASCII(loaded.image, (QStringList{"bb.", "b.."}));
    }
};

QTEST_GUILESS_MAIN(TestBmpGaps)
#include "tst_bmpgaps.moc"
