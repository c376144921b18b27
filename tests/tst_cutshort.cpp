#include "Fixtures.h"
#include "FormFixture.h"
#include "MallocPeak.h"
#include "files/PictureLoader.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString EndedEarly = QStringLiteral(" ended early: only part of the picture could be read.");

QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 255));
    return image;
}

// A GIF of two 20 x 20 frames of stripes.
QByteArray TwoFrameGif()
{
    QList<int> first, second;
    for (int i = 0; i < 400; ++i) {
        first << i / 20 % 4;
        second << i % 4;
    }
    return fixtures::Gif(20, 20, {first, second}, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0}, false);
}

void Put(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

// An uncompressed bitmap of noise, laid out by hand: a core header of 12 bytes or a full one of
// 40, colour masks when `masks`, a palette up to 8 bits a pixel, each row padded to four bytes.
QByteArray PlainBitmap(int w, int h, int bits, int infoSize, bool masks, bool fileHeader)
{
    std::mt19937 random(quint32(w * 1000 + h * 100 + bits));
    QByteArray info;
    Put(info, quint32(infoSize), 4);
    const int size = infoSize == 12 ? 2 : 4;
    Put(info, quint32(w), size);
    Put(info, quint32(h), size);
    Put(info, 1, 2);
    Put(info, quint32(bits), 2);
    if (infoSize == 40) {
        Put(info, masks ? 3 : 0, 4);
        for (const quint32 field : {0, 2835, 2835, 0, 0}) // image size, resolution, colours
            Put(info, field, 4);
    }
    if (masks)
        for (const quint32 mask : bits == 16 ? QList<quint32>{0xF800, 0x07E0, 0x001F} : QList<quint32>{0xFF0000, 0xFF00, 0xFF})
            Put(info, mask, 4);
    for (int i = 0; bits <= 8 && i < 1 << bits; ++i)
        Put(info, quint32(random()) & 0xFFFFFF, infoSize == 12 ? 3 : 4);
    const int headers = int(info.size());
    const int rows = (w * bits + 31) / 32 * 4 * std::abs(h);
    for (int i = 0; i < rows; ++i)
        info.append(char(random()));
    if (!fileHeader)
        return info;
    QByteArray out("BM");
    Put(out, quint32(14 + info.size()), 4);
    Put(out, 0, 4);
    Put(out, quint32(14 + headers), 4);
    return out + info;
}

QByteArray Claiming(QByteArray bitmap, int infoAt, qint32 w, qint32 h)
{
    qToLittleEndian(w, bitmap.data() + infoAt + 4);
    qToLittleEndian(h, bitmap.data() + infoAt + 8);
    return bitmap;
}

enum Outcome { Quiet, Told, Refused };

} // namespace

// A file that ends before its picture does: a JPEG or GIF shows what could be read and says so,
// a bitmap or PNG is refused, and one too short for the picture it claims is refused before
// anything is made for that picture.
class TestCutShort : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int n = 0;

    QString Written(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("picture %1").arg(n++));
        return fixtures::Write(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The decoders complain of every file cut short.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    }

    void endedEarly_data()
    {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<int>("kept"); // bytes of it left
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("topRowAsWhole"); // what was read shows as the whole file has it
        const QImage picture = Gradient(300, 200);
        const QByteArray jpeg = fixtures::Encoded(picture, "JPEG", 90);
        const QByteArray progressive = fixtures::ProgressiveJpeg(picture);
        const QByteArray gif = TwoFrameGif();
        const QByteArray png = fixtures::Encoded(picture, "PNG");
        const QByteArray bmp = fixtures::Encoded(picture, "BMP");
        const auto part = [](const QByteArray& bytes, int eighths) { return int(bytes.size() * eighths / 8); };
        const QSize all, canvas(640, 480), band(100, 20);
        QTest::addRow("whole JPEG") << jpeg << part(jpeg, 8) << all << int(Quiet) << true;
        QTest::addRow("JPEG cut in half") << jpeg << part(jpeg, 4) << all << int(Told) << true;
        QTest::addRow("JPEG cut in half, on a canvas") << jpeg << part(jpeg, 4) << canvas << int(Told) << true;
        QTest::addRow("JPEG cut below what the canvas shows") << jpeg << part(jpeg, 6) << band << int(Quiet) << true;
        QTest::addRow("whole progressive JPEG") << progressive << part(progressive, 8) << all << int(Quiet) << true;
        QTest::addRow("progressive JPEG cut in half") << progressive << part(progressive, 4) << all << int(Told) << false;
        // Each scan covers the whole picture, its top too.
        QTest::addRow("progressive JPEG cut, canvas over its top") << progressive << part(progressive, 6) << band
                                                                   << int(Told) << false;
        QTest::addRow("whole GIF") << gif << part(gif, 8) << all << int(Quiet) << true;
        QTest::addRow("GIF cut in its frame") << gif << part(gif, 3) << all << int(Told) << true;
        QTest::addRow("GIF cut in a later frame") << gif << int(gif.size() - 40) << all << int(Quiet) << true;
        QTest::addRow("PNG cut in half") << png << part(png, 4) << all << int(Refused) << false;
        QTest::addRow("bitmap cut in half") << bmp << part(bmp, 4) << all << int(Refused) << false;
    }
    void endedEarly()
    {
        QFETCH(QByteArray, whole);
        QFETCH(int, kept);
        QFETCH(QSize, canvas);
        QFETCH(int, outcome);
        QFETCH(bool, topRowAsWhole);
        const QString path = Written(whole.left(kept));
        const LoadedPicture loaded = LoadPicture(path, White, canvas);
        if (outcome == Refused) {
            QVERIFY(!loaded.ok());
            QVERIFY(loaded.image.isNull());
            QCOMPARE(loaded.notice, QString());
            return;
        }
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.notice, outcome == Told ? path + EndedEarly : QString());
        const LoadedPicture intact = LoadPicture(Written(whole), White, canvas);
        QCOMPARE(loaded.image.size(), intact.image.size());
        for (int x = 0; topRowAsWhole && x < intact.image.width(); ++x)
            QCOMPARE(loaded.image.pixel(x, 0), intact.image.pixel(x, 0));
    }

    // The Open command, and the start-up with a picture named, say it once the picture shows.
    void openTellsOnceThePictureShows()
    {
        const QByteArray jpeg = fixtures::Encoded(Gradient(300, 200), "JPEG", 90);
        const QString path = Written(jpeg.left(jpeg.size() / 2));
        FormFixture f;
        QString titleWhenTold;
        QRgb cornerWhenTold = 0;
        f.dialogs.whileShown = [&] {
            titleWhenTold = f.form->windowTitle();
            cornerWhenTold = f.surface().Image().pixel(0, 0);
        };
        f.dialogs.fileNames.push_back(path);
        f.Load();
        QCOMPARE(f.dialogs.messages, QStringList{path + EndedEarly});
        QCOMPARE(titleWhenTold, path + " - 640x480");
        QCOMPARE(cornerWhenTold, LoadPicture(path, White).image.pixel(0, 0));
        QVERIFY(cornerWhenTold != qRgb(255, 255, 255));

        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        QVERIFY(form.Form_Load(path));
        QCOMPARE(dialogs.messages, QStringList()); // not before the window is up
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(dialogs.messages, QStringList{path + EndedEarly});
        QCOMPARE(form.windowTitle(), path + " - 640x480");
    }

    // Refused from the header alone: the decoder never makes the picture it could not fill.
    void tooShortIsRefusedBeforeAllocating_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("claim");
        const QByteArray bmp = fixtures::Encoded(Gradient(4, 4), "BMP").left(58);
        const QByteArray bmp8 = fixtures::Encoded(Gradient(4, 4).convertToFormat(QImage::Format_Indexed8), "BMP");
        QTest::addRow("58-byte bitmap") << Claiming(bmp, 14, 8192, 8192) << "8192 x 8192";
        QTest::addRow("top-down bitmap") << Claiming(bmp, 14, 8192, -8192) << "8192 x 8192";
        QTest::addRow("DIB") << Claiming(bmp.mid(14), 0, 8192, 8192) << "8192 x 8192";
        QTest::addRow("8-bit bitmap") << Claiming(bmp8, 14, 16384, 16384) << "16384 x 16384";
        QTest::addRow("PNG") << fixtures::PngDeclaring(8192, 8192) << "8192 x 8192";
        QTest::addRow("16-bit grey PNG") << fixtures::PngDeclaring(9000, 7000, 16, 0) << "9000 x 7000";
    }
    void tooShortIsRefusedBeforeAllocating()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, claim);
        const QString path = Written(bytes);
        const std::size_t before = mallocs::Live();
        mallocs::ResetPeak();
        const LoadedPicture loaded = LoadPicture(path, White, QSize(640, 480));
        const double peakMiB = double(mallocs::Peak() - before) / (1 << 20);
        qInfo("%lld bytes: %.2f MiB at the height of the load", qint64(bytes.size()), peakMiB);
        QCOMPARE(loaded.error, "the file is too short for the " + claim + " pixels it claims");
        QVERIFY2(peakMiB < 4, qPrintable(QString::number(peakMiB)));
    }

    // The bound is exact for an uncompressed bitmap, whatever its rows' padding: the whole file
    // opens, one byte less is refused.
    void bitmapRowsAreCountedExactly_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("infoSize");
        QTest::addColumn<bool>("masks");
        QTest::addColumn<bool>("fileHeader");
        for (const int bits : {1, 4, 8, 16, 24, 32}) {
            QTest::addRow("%d-bit", bits) << bits << 40 << false << true;
            QTest::addRow("%d-bit DIB", bits) << bits << 40 << false << false;
            QTest::addRow("%d-bit, core header", bits) << bits << 12 << false << true;
        }
        QTest::addRow("16-bit with masks") << 16 << 40 << true << true;
        QTest::addRow("32-bit DIB with masks") << 32 << 40 << true << false;
    }
    void bitmapRowsAreCountedExactly()
    {
        QFETCH(int, bits);
        QFETCH(int, infoSize);
        QFETCH(bool, masks);
        QFETCH(bool, fileHeader);
        for (int w = 1; w <= 9; ++w)
            for (const int h : {1, 3, -2}) {
                if (infoSize == 12 && h < 0)
                    continue;
                const QByteArray bitmap = PlainBitmap(w, h, bits, infoSize, masks, fileHeader);
                const QString what = QStringLiteral("%1 x %2").arg(w).arg(h);
                const LoadedPicture whole = LoadPicture(Written(bitmap), White);
                QVERIFY2(whole.ok(), qPrintable(what + ": " + whole.error));
                const LoadedPicture cut = LoadPicture(Written(bitmap.chopped(1)), White);
                QCOMPARE(cut.error, QStringLiteral("the file is too short for the %1 x %2 pixels it claims").arg(w).arg(std::abs(h)));
            }
    }

    // Nothing compresses better than deflate's best: a blank PNG squeezed as far as it goes opens.
    void blankPngOpens_data()
    {
        QTest::addColumn<QImage>("picture");
        QImage mono(4000, 4000, QImage::Format_Mono);
        mono.fill(0);
        QImage grey(2000, 2000, QImage::Format_Grayscale8);
        grey.fill(0);
        QTest::addRow("1 bit a pixel") << mono;
        QTest::addRow("8 bits a pixel") << grey;
    }
    void blankPngOpens()
    {
        QFETCH(QImage, picture);
        const QByteArray png = fixtures::Encoded(picture, "PNG", 0);
        qInfo("%lld bytes for %d x %d", qint64(png.size()), picture.width(), picture.height());
        const LoadedPicture loaded = LoadPicture(Written(png), White, QSize(640, 480));
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    }
};

QTEST_MAIN(TestCutShort)
#include "tst_cutshort.moc"
