#include "Damage.h"
#include "Fixtures.h"
#include "FormFixture.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <map>
#include <memory>

namespace {

// What a file must do when opened: load, be refused, or either, as long as nothing breaks.
enum Outcome { Either, Loads, Refused };

// A small picture with a different colour in every pixel.
QImage Picture(QImage::Format format)
{
    QImage image(13, 7, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 19, y * 36, 255 - x * 19, 255 - x * y * 2));
    return image;
}

struct Base {
    QString stem, ext;
    QByteArray bytes;
    damage::Samples headers;
};

std::vector<Base> Bases()
{
    const QImage rgb = Picture(QImage::Format_RGB32);
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
    const QByteArray bmp = fixtures::Encoded(rgb, "BMP");
    const QByteArray bmp8 = fixtures::Encoded(indexed, "BMP");
    const QByteArray png = fixtures::Encoded(rgb, "PNG");
    const QByteArray alphaPng = fixtures::Encoded(Picture(QImage::Format_ARGB32), "PNG");
    const QByteArray palettePng = fixtures::Encoded(indexed, "PNG");
    const QByteArray jpeg = fixtures::Encoded(rgb, "JPEG", 90);
    const QByteArray progressive = fixtures::ProgressiveJpeg(rgb);
    const QList<QList<int>> frames{{0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3, 0, 1, 2, 3},
                                   {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 3, 0}};
    const QByteArray gif = fixtures::Gif(
        5, 4, frames, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0}, true);
    return {
        {"bmp", "bmp", bmp, damage::BmpHeaders(bmp, 14)},
        {"bmp 8-bit", "bmp", bmp8, damage::BmpHeaders(bmp8, 14)},
        {"dib", "dib", bmp.mid(14), damage::BmpHeaders(bmp.mid(14), 0)},
        {"png", "png", png, damage::PngHeaders(png)},
        {"png alpha", "png", alphaPng, damage::PngHeaders(alphaPng)},
        {"png palette", "png", palettePng, damage::PngHeaders(palettePng)},
        {"jpeg", "jpg", jpeg, damage::JpegHeaders(jpeg, 0xC0)},
        {"jpeg progressive", "jpeg", progressive, damage::JpegHeaders(progressive, 0xC2)},
        {"gif", "gif", gif, damage::GifHeaders(gif)},
    };
}

// Letters from beyond ASCII, one of them in every file's name.
const QStringList Letters{QStringLiteral("\u00e4"), QStringLiteral("\u00f1"),
                          QStringLiteral("\u00f8"),
                          QStringLiteral("\u0441\u043d\u0438\u043c\u043e\u043a"),
                          QStringLiteral("\u5199\u771f"), QStringLiteral("\u00e9t\u00e9"),
                          QStringLiteral("\u00df")};

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FormFixture> f;
    struct Tally {
        int loaded = 0, toldEndedEarly = 0, refused = 0;
    };
    std::map<QString, Tally> counts; // by kind of file

    // A stroke that no picture on file has, so that any change to the canvas shows.
    void Scribble() const
    {
        f->surface().Line(3, 2, 200, 150, RGB(200, 30, 90));
        f->canvas().Refresh();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The decoders' complaints about each damaged file would bury the test's own report.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        f = std::make_unique<FormFixture>();
        Scribble();
    }

    void openDamagedPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        int n = 0;
        auto add = [&](const QString& name, const QByteArray& bytes, const QString& kind,
                       Outcome outcome) {
            const QString path = dir.filePath(name);
            QVERIFY2(fixtures::Write(path, bytes), qPrintable(path));
            const QString label = QString(name).replace('\n', QLatin1String("\\n"));
            QTest::newRow(qPrintable(label)) << path << kind << int(outcome);
        };
        auto named = [&](const Base& base, const QString& what) {
            return QStringLiteral("%1 %2 %3 %4.%5")
                .arg(base.stem, what, Letters[n % Letters.size()])
                .arg(++n)
                .arg(base.ext);
        };
        std::mt19937 random(1234);
        const std::vector<Base> bases = Bases();
        for (const Base& base : bases) {
            add(named(base, "whole"), base.bytes, "whole", Loads);
            for (const damage::Sample& s : damage::Truncations(base.bytes))
                add(named(base, s.what), s.bytes, "cut short", Either);
            for (const damage::Sample& s : damage::Flips(base.bytes, random, 12))
                add(named(base, s.what), s.bytes, "bytes flipped", Either);
            for (const damage::Sample& s : base.headers)
                add(named(base, s.what), s.bytes, "header", Either);
            add(named(base, "empty"), QByteArray(), "empty", Refused);
        }

        add("100% %1 %2.png", bases[3].bytes, "odd name", Loads);
        add("[*] stern.bmp", bases[0].bytes, "odd name", Loads);
        add("line\nbreak.png", bases[3].bytes, "odd name", Loads);
        add("a png named.bmp", bases[3].bytes, "odd name", Loads);
        add("a gif named.jpg", bases[8].bytes, "odd name", Loads);
        add("no extension", bases[6].bytes, "odd name", Loads);
        add("empty", QByteArray(), "empty", Refused);
        add("plain text.bmp", "not a picture at all\n", "not a picture", Refused);

        QDir(dir.path()).mkpath("folder.bmp");
        QDir(dir.path()).mkpath(QStringLiteral("Ordner mit Leerzeichen \u00e4.png"));
        for (const QString& folder : {QStringLiteral("folder.bmp"),
                                      QStringLiteral("Ordner mit Leerzeichen \u00e4.png")})
            QTest::newRow(qPrintable(folder)) << dir.filePath(folder) << "folder" << int(Refused);
        const QString fifo = dir.filePath("pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("pipe.png") << fifo << "not a file" << int(Refused);
        QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.bmp")));
        QTest::newRow("zero.bmp") << dir.filePath("zero.bmp") << "not a file" << int(Refused);
        QVERIFY(QFile::link(dir.filePath("gone.png"), dir.filePath("dangling.png")));
        QTest::newRow("dangling.png") << dir.filePath("dangling.png") << "missing" << int(Refused);
        QVERIFY(QFile::link(dir.filePath("loop b.gif"), dir.filePath("loop a.gif")));
        QVERIFY(QFile::link(dir.filePath("loop a.gif"), dir.filePath("loop b.gif")));
        QTest::newRow("loop a.gif") << dir.filePath("loop a.gif") << "missing" << int(Refused);
        QTest::newRow("not here.jpg") << dir.filePath("not here.jpg") << "missing" << int(Refused);
    }

    void openDamagedPicture()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        const QImage before = f->surface().Image().copy();
        const QString title = f->form->windowTitle();
        const qsizetype shown = f->dialogs.messages.size();
        f->dialogs.fileNames.push_back(path);
        f->Load();
        QVERIFY(f->dialogs.fileNames.empty());

        const QStringList messages = f->dialogs.messages.mid(shown);
        QVERIFY2(messages.size() <= 1, qPrintable(messages.join('\n')));
        // A picture whose file ends early shows what could be read, and says so.
        const bool toldEndedEarly
            = messages == QStringList{path + " ended early: only part of the picture could be read."};
        const bool loaded = messages.isEmpty() || toldEndedEarly;
        Tally& tally = counts[kind];
        ++(loaded ? tally.loaded : tally.refused);
        tally.toldEndedEarly += toldEndedEarly ? 1 : 0;
        if (outcome != Either)
            QCOMPARE(loaded, outcome == Loads);
        if (outcome == Loads)
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        if (loaded) {
            QCOMPARE(f->form->windowHandle()->title(), path + " - 640x480");
            QCOMPARE(f->surface().Image().size(), QSize(640, 480));
            Scribble();
            return;
        }
        const QString prefix = "Could not open " + path + ": ";
        QVERIFY2(messages[0].startsWith(prefix) && messages[0].size() > prefix.size(),
                 qPrintable(messages[0]));
        QCOMPARE(f->form->windowTitle(), title);
        QVERIFY(f->surface().Image() == before);
    }

    void cleanupTestCase()
    {
        int loaded = 0, refused = 0;
        for (const auto& [kind, tally] : counts) {
            qInfo("  %-14s %4d loaded (%d told they ended early), %4d refused", qPrintable(kind),
                  tally.loaded, tally.toldEndedEarly, tally.refused);
            loaded += tally.loaded;
            refused += tally.refused;
        }
        qInfo("%d files tried: %d loaded, %d refused", loaded + refused, loaded, refused);
        f.reset();
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
