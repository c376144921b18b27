#include "Fixtures.h"
#include "FormFixture.h"

#include "files/ClipboardImage.h"

#include <QClipboard>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }

// Data of several types, each with its bytes.
using Typed = QList<std::pair<QString, QByteArray>>;

// Puts data of one or more types on the clipboard, as another program would.
void Offer(const Typed& data)
{
    auto* mime = new QMimeData; // the clipboard owns it
    for (const auto& [type, bytes] : data)
        mime->setData(type, bytes);
    Clipboard().setMimeData(mime);
}

QImage Flat(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A drawing over most of the canvas, so that what a paste must leave alone is there to see.
void Scribble(FormFixture& f)
{
    f.Choose(Tools::Draw);
    f.form->pt_Click(5);
    f.Drag({{5, 5}, {200, 150}, {600, 400}});
    f.Drag({{620, 10}, {10, 470}});
}

void PressCopy(FormFixture& f) { QTest::keyClick(f.form.get(), Qt::Key_C, Qt::ControlModifier); }
void PressPaste(FormFixture& f) { QTest::keyClick(f.form.get(), Qt::Key_V, Qt::ControlModifier); }

// A drop of the data on the window, as a program dragging it would make it; whether it was taken.
// The drag's data goes with the drop, which is answered before anything is pasted or said.
bool Drop(FormFixture& f, std::unique_ptr<QMimeData> mime)
{
    const QPoint at(300, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &enter);
    if (!enter.isAccepted())
        return false;
    const qsizetype told = f.dialogs.messages.size();
    const std::uint64_t revision = f.document().Revision();
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &drop);
    mime.reset();
    if (f.dialogs.messages.size() != told || f.document().Revision() != revision)
        QTest::qFail("the drop was not answered before the picture was pasted", __FILE__, __LINE__);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Empty when the image shows the picture at its top-left, each channel within the tolerance,
// and the rest as `beyond` shows it; else the first pixel that differs.
QString LaidOver(const QImage& canvas, const QImage& picture, const QImage& beyond, int tolerance)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = picture.rect().contains(x, y);
            const QRgb want = inside ? picture.pixel(x, y) : beyond.pixel(x, y);
            const QRgb got = canvas.pixel(x, y);
            const int off = std::max({qAbs(qRed(got) - qRed(want)), qAbs(qGreen(got) - qGreen(want)),
                                      qAbs(qBlue(got) - qBlue(want))});
            if (off > (inside ? tolerance : 0))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4 (%5 the picture)")
                    .arg(x).arg(y).arg(got & 0xFFFFFF, 6, 16, QChar('0')).arg(want & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(inside ? "inside" : "outside");
        }
    return {};
}

} // namespace

class TestClipboard : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { Clipboard().clear(); }

    // The canvas goes out at its present size; PNG first, as other programs prefer it, and
    // each type decodes to the canvas's pixels.
    void copyOffersTheCanvas_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addRow("png") << "image/png";
        QTest::addRow("bmp") << "image/bmp";
    }
    void copyOffersTheCanvas()
    {
        QFETCH(QString, type);
        FormFixture f;
        Scribble(f);
        f.form->resize(500, 320);
        PressCopy(f);
        const QMimeData* mime = Clipboard().mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->formats().value(0), QStringLiteral("image/png"));
        QVERIFY(mime->hasFormat(type));
        const QImage offered = QImage::fromData(mime->data(type));
        QCOMPARE(offered.size(), f.surface().Size());
        QCOMPARE(offered.convertToFormat(QImage::Format_RGB32), f.surface().Image());
    }

    // What was copied stays as it was copied, though the canvas changes and is copied again,
    // and a copy never writes over pixels someone still holds.
    void copyIsOfTheMomentItWasMade()
    {
        FormFixture f;
        Scribble(f);
        PressCopy(f);
        const QImage first = f.surface().Image().copy();
        const QImage held = qvariant_cast<QImage>(Clipboard().mimeData()->imageData());
        QCOMPARE(held, first);
        f.Drag({{320, 20}, {320, 460}});
        QCOMPARE(QImage::fromData(Clipboard().mimeData()->data("image/png")), first);
        PressCopy(f);
        QCOMPARE(QImage::fromData(Clipboard().mimeData()->data("image/png")).convertToFormat(QImage::Format_RGB32),
                 f.surface().Image());
        QCOMPARE(held, first);
        // A third copy takes the second's memory, which no one holds; it too is of its moment.
        f.Drag({{20, 240}, {620, 240}});
        PressCopy(f);
        QCOMPARE(qvariant_cast<QImage>(Clipboard().mimeData()->imageData()), f.surface().Image());
        QCOMPARE(held, first);
    }

    // A canvas large enough to be copied by several threads at once comes out whole, its last
    // rows too, into fresh memory and into the memory of the copy before.
    void largeCanvasIsCopiedWhole()
    {
        Surface canvas(QSize(3001, 1003));
        for (int y = 0; y < 1003; y += 7)
            canvas.Line(0, y, 3000, 1002 - y, RGB(y % 256, 255 - y % 256, 90));
        const std::unique_ptr<ClipboardImage> first = ClipboardImage::Copy(canvas.Buffer(), canvas.Size());
        QVERIFY(first);
        QCOMPARE(first->Pixels(), canvas.Image());
        canvas.Line(0, 1002, 3000, 1002, RGB(255, 0, 0));
        const std::unique_ptr<ClipboardImage> second =
            ClipboardImage::Copy(canvas.Buffer(), canvas.Size(), first.get());
        QVERIFY(second);
        QVERIFY(first->Pixels().isNull()); // its memory went to the second
        QCOMPARE(second->Pixels(), canvas.Image());
    }

    // A picture of each type the loader reads is laid over the top-left; the drawing beyond it,
    // the name and the title stay, and one undo takes it back.
    void pasteLaysAPictureOverTheCanvas_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("tolerance");
        QImage pattern = Flat(QSize(90, 60), qRgb(0, 128, 255));
        for (int y = 0; y < 60; ++y)
            pattern.setPixel(y, y, qRgb(255, 0, 0));
        QTest::addRow("png") << "image/png" << fixtures::Encoded(pattern, "PNG") << pattern << 0;
        QTest::addRow("bmp") << "image/bmp" << fixtures::Encoded(pattern, "BMP") << pattern << 0;
        const QImage flat = Flat(QSize(64, 48), qRgb(200, 100, 50));
        QTest::addRow("jpeg") << "image/jpeg" << fixtures::Encoded(flat, "JPEG", 95) << flat << 6;
        const QList<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        QImage gif(2, 2, QImage::Format_RGB32);
        gif.setPixel(0, 0, palette[0]);
        gif.setPixel(1, 0, palette[1]);
        gif.setPixel(0, 1, palette[2]);
        gif.setPixel(1, 1, palette[3]);
        QTest::addRow("gif") << "image/gif" << fixtures::Gif(2, 2, {{0, 1, 2, 3}}, palette, false) << gif << 0;
        const QImage wide = Flat(QSize(700, 30), qRgb(255, 255, 0));
        QTest::addRow("wider than the canvas") << "image/png" << fixtures::Encoded(wide, "PNG") << wide << 0;
    }
    void pasteLaysAPictureOverTheCanvas()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, picture);
        QFETCH(int, tolerance);
        FormFixture f;
        Scribble(f);
        const QImage drawing = f.surface().Image().copy();
        const QString title = f.form->windowTitle();
        Offer({{type, bytes}});
        PressPaste(f);
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QString m = LaidOver(f.surface().Image(), picture, drawing, tolerance);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QCOMPARE(f.form->windowTitle(), title);
        QCOMPARE(f.document().docName(), QStringLiteral("Untitled 1"));
        // The screen shows it too.
        f.canvas().FlushFrame();
        m = LaidOver(f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32), picture, drawing, tolerance);
        QVERIFY2(m.isEmpty(), qPrintable("on screen: " + m));

        f.form->Undo();
        QCOMPARE(f.surface().Image(), drawing);
        f.form->Redo();
        m = LaidOver(f.surface().Image(), picture, drawing, tolerance);
        QVERIFY2(m.isEmpty(), qPrintable("redone: " + m));
        f.form->Undo();
        f.form->Undo();
        QCOMPARE(f.surface().Point(315, 240), White); // the stroke before it was a step of its own
    }

    // Of several types the best is taken: PNG, then a bitmap; a type that brings nothing gives
    // way to the next.
    void pasteTakesTheBestType()
    {
        FormFixture f;
        Offer({{"image/bmp", fixtures::Encoded(Flat(QSize(10, 10), qRgb(0, 0, 255)), "BMP")},
               {"image/png", fixtures::Encoded(Flat(QSize(10, 10), qRgb(255, 0, 0)), "PNG")},
               {"text/plain", "a red square"}});
        PressPaste(f);
        QCOMPARE(f.surface().Point(5, 5), RGB(255, 0, 0));
        Offer({{"image/png", QByteArray()},
               {"image/jpeg", fixtures::Encoded(Flat(QSize(16, 16), qRgb(0, 255, 0)), "JPEG", 100)}});
        PressPaste(f);
        QVERIFY(qGreen(ToQRgb(f.surface().Point(5, 5))) > 250);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    // One local picture file, as file managers copy it, opens as a drop of it does.
    void pasteOfAFileOpensIt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addRow("uri list") << "text/uri-list";
        QTest::addRow("GNOME's copied files") << "x-special/gnome-copied-files";
    }
    void pasteOfAFileOpensIt()
    {
        QFETCH(QString, type);
        const QString path = dir.filePath("copied file.png");
        QVERIFY(fixtures::Write(path, fixtures::Encoded(Flat(QSize(30, 20), qRgb(0, 255, 0)), "PNG")));
        FormFixture f;
        Scribble(f);
        const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
        Offer({{type, type == "text/uri-list" ? url + "\r\n" : "copy\n" + url}});
        PressPaste(f);
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(f.surface().Point(5, 5), RGB(0, 255, 0));
        QCOMPARE(f.surface().Point(300, 225), White); // an Open: the drawing is gone
        QCOMPARE(f.form->windowTitle(), path + " - 640x480");
        f.form->Undo();
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    // Text, other files and nothing at all change nothing and say nothing.
    void pasteOfAnythingElseDoesNothing_data()
    {
        QTest::addColumn<Typed>("data");
        using Data = Typed;
        const QByteArray file = QUrl::fromLocalFile(dir.filePath("a.png")).toEncoded();
        QTest::addRow("text") << Data{{"text/plain", "hello"}};
        QTest::addRow("html") << Data{{"text/html", "<img src='a.png'>"}};
        QTest::addRow("two files") << Data{{"text/uri-list", file + "\r\n" + file + "\r\n"}};
        QTest::addRow("a web address") << Data{{"text/uri-list", "https://example.org/a.png\r\n"}};
        QTest::addRow("an svg") << Data{{"image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"}};
        QTest::addRow("empty clipboard") << Data{};
    }
    void pasteOfAnythingElseDoesNothing()
    {
        QFETCH(Typed, data);
        FormFixture f;
        Scribble(f);
        const QImage drawing = f.surface().Image().copy();
        const std::size_t steps = f.document().history().Size();
        if (data.isEmpty())
            Clipboard().clear();
        else
            Offer(data);
        PressPaste(f);
        QCOMPARE(f.surface().Image(), drawing);
        QCOMPARE(f.document().history().Size(), steps);
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    // A picture refused by the limits of Open, or broken, is told and changes nothing.
    void refusedPictureIsToldAndChangesNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray png = fixtures::Encoded(Flat(QSize(40, 40), qRgb(255, 0, 0)), "PNG");
        QTest::addRow("too large") << "image/png" << fixtures::PngDeclaring(100000, 100000)
                                   << "the picture is too large (100000 x 100000 pixels)";
        QTest::addRow("cut short") << "image/png" << png.left(png.size() / 2)
                                   << "the picture is damaged or incomplete";
        QTest::addRow("not a picture") << "image/bmp" << QByteArray("hello, world\n")
                                       << "not a BMP, DIB, JPEG, GIF or PNG picture";
        QTest::addRow("nothing handed over") << "image/png" << QByteArray()
                                             << "the program that holds it handed over nothing";
    }
    void refusedPictureIsToldAndChangesNothing()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        FormFixture f;
        Scribble(f);
        const QImage drawing = f.surface().Image().copy();
        const std::size_t steps = f.document().history().Size();
        Offer({{type, bytes}});
        PressPaste(f);
        QCOMPARE(f.dialogs.messages, QStringList{"Could not paste the picture: " + reason});
        QCOMPARE(f.surface().Image(), drawing);
        QCOMPARE(f.document().history().Size(), steps);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    // Copied from one window and pasted into another, the canvas is laid over as it was copied.
    void copyThenPasteElsewhere()
    {
        FormFixture f;
        Scribble(f);
        f.form->resize(300, 200);
        PressCopy(f);
        const QImage copied = f.surface().Image().copy();
        FormFixture g;
        g.Choose(Tools::Draw);
        g.Drag({{630, 10}, {630, 470}});
        const QImage before = g.surface().Image().copy();
        PressPaste(g);
        QVERIFY(g.dialogs.messages.isEmpty());
        const QString m = LaidOver(g.surface().Image(), copied, before, 0);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        g.form->Undo();
        QCOMPARE(g.surface().Image(), before);
    }

    // A picture dragged as data from another program is pasted; a refused one is told. The drop
    // is taken either way, since it carried a picture.
    void droppedPictureIsPasted()
    {
        FormFixture f;
        Scribble(f);
        const QImage drawing = f.surface().Image().copy();
        auto refused = std::make_unique<QMimeData>();
        refused->setData("image/png", fixtures::PngDeclaring(100000, 100000));
        QVERIFY(Drop(f, std::move(refused)));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].startsWith("Could not paste the picture: "));
        QCOMPARE(f.surface().Image(), drawing);

        const QImage picture = Flat(QSize(50, 40), qRgb(255, 0, 255));
        auto dragged = std::make_unique<QMimeData>();
        dragged->setData("image/png", fixtures::Encoded(picture, "PNG"));
        dragged->setUrls({QUrl("https://example.org/picture.png")});
        QVERIFY(Drop(f, std::move(dragged)));
        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString m = LaidOver(f.surface().Image(), picture, drawing, 0);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    // While a button is held on the canvas none of the three keys does anything; once it is
    // let go, they work.
    void keysWaitForTheButton()
    {
        FormFixture f;
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        Offer({{"image/png", fixtures::Encoded(Flat(QSize(20, 20), qRgb(255, 0, 0)), "PNG")}});
        const QMimeData* offered = Clipboard().mimeData();
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        PressCopy(f);
        QCOMPARE(Clipboard().mimeData(), offered);
        PressPaste(f);
        QCOMPARE(f.surface().Point(5, 5), White);
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.dialogs.fileRequests.isEmpty());
        f.form->Picture1_MouseUp(1, 0, 100, 100);

        PressPaste(f);
        QCOMPARE(f.surface().Point(5, 5), RGB(255, 0, 0));
        PressCopy(f);
        QVERIFY(qobject_cast<const ClipboardImage*>(Clipboard().mimeData()));
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.dialogs.fileRequests.size(), 1);
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
