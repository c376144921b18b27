#include "Fixtures.h"
#include "FormFixture.h"
#include "core/CommonDialog.h"
#include "core/Document.h"
#include "files/OpenSave.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>


namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

void Scribble(FormFixture& f)
{
    f.Choose(Tools::Draw);
    f.form->pt_Click(3);
    f.Drag({{5, 5}, {300, 200}, {630, 470}});
    f.surface().Line(0, 479, 10, 470, RGB(255, 0, 0));
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void saveAndReopen()
    {
        FormFixture f;
        Scribble(f);
        f.dialogs.fileNames.push_back(Path("drawing.bmp"));
        f.Save();
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.form->windowTitle(), Path("drawing.bmp") + " - 640x480");

        FormFixture g;
        g.dialogs.fileNames.push_back(Path("drawing.bmp"));
        g.Load();
        QVERIFY(g.dialogs.messages.isEmpty());
        QCOMPARE(g.surface().Image(), f.surface().Image());
        QCOMPARE(g.form->windowTitle(), Path("drawing.bmp") + " - 640x480");
    }

    void fileDialogsAskWithTheirFilters()
    {
        FormFixture f;
        f.dialogs.fileNames = {Path("one.bmp"), std::nullopt};
        f.Save();
        f.Load();
        QCOMPARE(f.dialogs.fileRequests.size(), 2);
        const FileDialogRequest& save = f.dialogs.fileRequests[0];
        QCOMPARE(save.mode, FileDialogRequest::Save);
        QCOMPARE(save.nameFilters, QStringList{"Bitmap Image (*.bmp)"});
        QCOMPARE(save.defaultSuffix, QStringLiteral("bmp"));
        const FileDialogRequest& open = f.dialogs.fileRequests[1];
        QCOMPARE(open.mode, FileDialogRequest::Open);
        QCOMPARE(open.nameFilters,
                 (QStringList{"All Pictures (*.bmp *.jpg *.jpeg *.gif *.png *.dib)",
                              "Bitmap Image (*.bmp)", "Device Independant Bitmap (*.dib)",
                              "Joint Photogrophers Expert Group (*.jpg *.jpeg)",
                              "Graphic Interchange Format (*.gif)", "Portable Network Graphic (*.png)"}));
        QCOMPARE(open.fileName, Path("one.bmp")); // the last name is kept
    }

    void bitmapHeader_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("640 wide") << 640;
        QTest::addRow("643 wide, rows padded") << 643;
    }
    void bitmapHeader()
    {
        QFETCH(int, width);
        FormFixture f;
        f.form->resize(width + 54, 480);
        QCOMPARE(f.surface().Size(), QSize(width, 480));
        Scribble(f);
        f.dialogs.fileNames.push_back(Path("header.bmp"));
        f.Save();
        const QByteArray b = Bytes(Path("header.bmp"));
        const int row = (width * 3 + 3) / 4 * 4;
        QCOMPARE(b.left(2), QByteArray("BM"));
        QCOMPARE(U32(b, 2), quint32(b.size()));
        QCOMPARE(int(U32(b, 18)), width);
        QCOMPARE(int(U32(b, 22)), 480);
        QCOMPARE(U16(b, 28), quint16(24));
        QCOMPARE(U32(b, 30), quint32(0)); // uncompressed
        QCOMPARE(b.size(), int(U32(b, 10)) + row * 480);
        QVERIFY(f.form->windowTitle().endsWith(QStringLiteral(" - %1x480").arg(width)));
        // The bottom row comes first: its left pixel is the red stroke's start, blue first.
        const int start = int(U32(b, 10));
        QCOMPARE(QByteArray(b.constData() + start, 3), QByteArray("\x00\x00\xFF", 3));
    }

    void typedNameGetsTheExtension()
    {
        FormFixture f;
        f.dialogs.fileNames.push_back(Path("pic"));
        f.Save();
        QVERIFY(QFileInfo::exists(Path("pic.bmp")));
        QVERIFY(!QFileInfo::exists(Path("pic")));
        QCOMPARE(f.form->windowTitle(), Path("pic.bmp") + " - 640x480");
    }

    void saveReplacesAnExistingBitmap()
    {
        const QByteArray old = fixtures::Encoded(QImage(4, 4, QImage::Format_RGB32), "BMP");
        QVERIFY(fixtures::Write(Path("old.bmp"), old));
        FormFixture f;
        Scribble(f);
        f.dialogs.fileNames.push_back(Path("old.bmp"));
        f.Save();
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.dialogs.questions.isEmpty());
        QCOMPARE(Bytes(Path("old.bmp")).left(2), QByteArray("BM"));
        QVERIFY(Bytes(Path("old.bmp")) != old);
        QCOMPARE(QDir(dir.path()).entryList({"old.bmp*"}), QStringList{"old.bmp"});
    }

    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addRow("missing folder") << "no such folder/a.bmp";
        QTest::addRow("under a regular file") << "plain.txt/a.bmp";
        QTest::addRow("a folder") << "folder.bmp";
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, target);
        QVERIFY(fixtures::Write(Path("plain.txt"), "keep me"));
        QDir(dir.path()).mkpath("folder.bmp");
        FormFixture f;
        Scribble(f);
        const QString title = f.form->windowTitle();
        f.dialogs.fileNames.push_back(Path(target));
        f.Save();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].startsWith("Could not save " + Path(target) + ": "),
                 qPrintable(f.dialogs.messages[0]));
        QCOMPARE(f.form->windowTitle(), title);
        QCOMPARE(Bytes(Path("plain.txt")), QByteArray("keep me"));
        QVERIFY(QFileInfo(Path("folder.bmp")).isDir());
    }

    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray noise = fixtures::RandomBytes(2000, 3);
        QImage small(20, 20, QImage::Format_RGB32);
        small.fill(qRgb(0, 128, 0));
        const QByteArray png = fixtures::Encoded(small, "PNG");
        QTest::addRow("random bytes") << "noise.bmp" << noise;
        QTest::addRow("truncated png") << "cut.png" << png.left(png.size() - 20);
        QTest::addRow("huge declared size") << "huge.png" << fixtures::PngDeclaring(100000, 100000);
        QTest::addRow("empty file") << "empty.gif" << QByteArray();
        QTest::addRow("a folder") << "" << QByteArray();
        QTest::addRow("missing") << "missing.bmp" << QByteArray("-");
    }
    void failedOpenChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString path = name.isEmpty() ? dir.path() : Path(name);
        if (name == "missing.bmp")
            path = Path("not here.bmp");
        else if (!name.isEmpty())
            QVERIFY(fixtures::Write(path, bytes));
        FormFixture f;
        Scribble(f);
        const QImage before = f.surface().Image().copy();
        const QString title = f.form->windowTitle();
        f.dialogs.fileNames.push_back(path);
        f.Load();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].startsWith("Could not open " + path + ": "),
                 qPrintable(f.dialogs.messages[0]));
        QCOMPARE(f.surface().Image(), before);
        QCOMPARE(f.form->windowTitle(), title);
    }

    void smallPictureOpensTopLeft()
    {
        QImage small(3, 2, QImage::Format_RGB32);
        small.fill(qRgb(0, 0, 255));
        QVERIFY(fixtures::Write(Path("small.png"), fixtures::Encoded(small, "PNG")));
        FormFixture f;
        Scribble(f);
        f.dialogs.fileNames.push_back(Path("small.png"));
        f.Load();
        QCOMPARE(f.surface().Point(2, 1), RGB(0, 0, 255));
        QCOMPARE(f.surface().Point(3, 1), White);
        QCOMPARE(f.surface().Point(300, 200), White); // the earlier drawing is gone
        // Drawing goes on over it.
        f.Choose(Tools::Draw);
        f.form->pt_Click(1);
        f.Drag({{0, 0}, {5, 0}});
        QCOMPARE(f.surface().Point(1, 0), Black);
        QCOMPARE(f.surface().Point(1, 1), RGB(0, 0, 255));
    }

    // A file handed over without the dialog, as a drop does, goes the way of a chosen one.
    void openingAFileAsTheDialogWould()
    {
        QImage small(3, 2, QImage::Format_RGB32);
        small.fill(qRgb(0, 0, 255));
        QVERIFY(fixtures::Write(Path("dropped.png"), fixtures::Encoded(small, "PNG")));
        ScriptedDialogs dialogs;
        CommonDialog cd(dialogs);
        Document document(QSize(640, 480));
        const Surface& canvas = document.surface();
        FileContext ctx{nullptr, cd, dialogs, document};
        const FileOutcome opened = OpenPictureFile(ctx, Path("dropped.png"));
        QCOMPARE(opened.name, Path("dropped.png"));
        QCOMPARE(opened.message, QString());
        QCOMPARE(canvas.Point(2, 1), RGB(0, 0, 255));
        QCOMPARE(canvas.Point(3, 1), White);
        QCOMPARE(document.docName(), Path("dropped.png"));
        QCOMPARE(cd.FileName, Path("dropped.png"));
        SaveCommand(ctx); // cancelled
        QCOMPARE(dialogs.fileRequests.size(), 1);
        QCOMPARE(dialogs.fileRequests[0].fileName, Path("dropped.bmp"));

        const QImage before = canvas.Image().copy();
        const FileOutcome failed = OpenPictureFile(ctx, Path("missing.png"));
        QCOMPARE(failed.message, "Could not open " + Path("missing.png") + ": No such file or directory");
        QCOMPARE(failed.name, std::nullopt);
        QCOMPARE(canvas.Image(), before);
        QCOMPARE(document.docName(), Path("dropped.png"));
        QCOMPARE(cd.FileName, Path("missing.png"));
    }

    void cancelDoesNothing()
    {
        QVERIFY(fixtures::Write(Path("kept.bmp"), fixtures::Encoded(QImage(4, 4, QImage::Format_RGB32), "BMP")));
        FormFixture f;
        f.dialogs.fileNames.push_back(Path("kept.bmp"));
        f.Save(); // saved once, so the dialog has a name
        Scribble(f);
        const QImage before = f.surface().Image().copy();
        const QByteArray file = Bytes(Path("kept.bmp"));
        const QString title = f.form->windowTitle();
        f.Save(); // cancelled
        f.Load(); // cancelled
        QCOMPARE(f.dialogs.fileRequests.size(), 3);
        QCOMPARE(f.surface().Image(), before);
        QCOMPARE(Bytes(Path("kept.bmp")), file);
        QCOMPARE(f.form->windowTitle(), title);
        QCOMPARE(f.form->cd().FileName, Path("kept.bmp"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
