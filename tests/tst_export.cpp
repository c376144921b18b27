#include "Fixtures.h"
#include "FormFixture.h"
#include "SaveHelper.h"

#include "files/Export.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace savehelper;

namespace {

const QString Png = ExportFilters[0], Jpeg = ExportFilters[1], Bitmap = ExportFilters[2];

// Flat blocks of six colours over the whole canvas: every channel of every pixel counts, and a
// JPEG keeps flat blocks nearly as they are.
void Blocks(FormFixture& f)
{
    const QList<Colour> colours{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                                RGB(0, 0, 0), RGB(255, 255, 255)};
    const QSize size = f.surface().Size();
    for (int y = 0; y < size.height(); y += 32)
        for (int x = 0; x < size.width(); x += 32)
            f.surface().Line(x, y, x + 31, y + 31, colours[(x / 32 * 5 + y / 32) % 6],
                             Surface::LineKind::FilledBox);
    // A step, as a stroke's release makes one: the canvas is no longer as it started.
    f.form->document().EndStep();
}

// Empty when the picture is the canvas's, each channel within the tolerance; else the first
// pixel that differs. With a tolerance, as for a JPEG, whose colours bleed a little across the
// blocks' edges, only the pixels a few from every edge are held to it, and the mean difference
// over all of them to half of it.
QString Differs(const QImage& picture, const QImage& canvas, int tolerance)
{
    if (picture.size() != canvas.size())
        return QStringLiteral("%1 x %2, the canvas %3 x %4")
            .arg(picture.width()).arg(picture.height()).arg(canvas.width()).arg(canvas.height());
    const auto nearEdge = [tolerance](int v) { return tolerance > 0 && (v % 32 < 3 || v % 32 > 28); };
    qint64 total = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = canvas.pixel(x, y);
            total += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            if (nearEdge(x) || nearEdge(y))
                continue;
            if (std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))})
                > tolerance)
                return QStringLiteral("pixel (%1, %2) is %3, the canvas's %4")
                    .arg(x).arg(y).arg(a & 0xFFFFFF, 6, 16, QChar('0')).arg(b & 0xFFFFFF, 6, 16, QChar('0'));
        }
    const double mean = double(total) / (3.0 * canvas.width() * canvas.height());
    if (mean > tolerance / 2.0)
        return QStringLiteral("the channels differ by %1 on average").arg(mean);
    return {};
}

// The format a file's first bytes show.
QString FormatOf(const QString& path)
{
    const QByteArray head = savehelper::Bytes(path).left(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("BM"))
        return "bmp";
    return head.isEmpty() ? "none" : "other";
}

// The first entries of a JPEG's first quantisation table, in the file's order: the quality it
// was written at shows in them.
QByteArray FirstQuantisation(const QByteArray& jpeg)
{
    const qsizetype table = jpeg.indexOf("\xFF\xDB");
    return table < 0 ? QByteArray() : jpeg.mid(table + 5, 8);
}

void PressExport(FormFixture& f)
{
    QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    Workshop w;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(w.ready); }

    // Each format holds the canvas at its present size, read back as any program reads it, and
    // the document's name, title and clean mark stay as they were.
    void eachFormatHoldsTheCanvas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("tolerance");
        QTest::addRow("PNG") << "blocks.png" << "png" << 0;
        QTest::addRow("JPEG") << "blocks.jpg" << "jpeg" << 8;
        QTest::addRow("Windows bitmap") << "blocks.bmp" << "bmp" << 0;
    }
    void eachFormatHoldsTheCanvas()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, tolerance);
        FormFixture f;
        f.form->resize(500, 330);
        Blocks(f);
        const QString title = f.form->windowTitle();
        f.dialogs.fileNames = {Path(name)};
        PressExport(f);
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QVERIFY(f.dialogs.questions.isEmpty());
        QCOMPARE(FormatOf(Path(name)), format);
        QImageReader reader(Path(name));
        reader.setDecideFormatFromContent(true);
        const QImage written = reader.read();
        QVERIFY2(!written.isNull(), qPrintable(reader.errorString()));
        const QString m = Differs(written, f.surface().Image(), tolerance);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        if (format == "bmp")
            QCOMPARE(int(uchar(savehelper::Bytes(Path(name))[28])), 24); // bits per pixel
        // The base table scaled for quality 92 (to 16 %), as libjpeg scales it.
        if (format == "jpeg")
            QCOMPARE(FirstQuantisation(savehelper::Bytes(Path(name))).toHex(' '),
                     QByteArray("03 02 02 02 02 02 03 02"));
        QCOMPARE(f.form->windowTitle(), title);
        QCOMPARE(f.document().docName(), QStringLiteral("Untitled 1"));
        QVERIFY(!f.document().IsClean());
        QCOMPARE(f.form->cd().FileName, QString());
    }

    // The suffix typed says the format; without a suffix of the three, the filter chosen does,
    // and adds its suffix.
    void formatFollowsTheSuffixOrTheFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addRow("png, PNG filter") << "a.png" << Png << "a.png" << "png";
        QTest::addRow("PNG in capitals, JPEG filter") << "b.PNG" << Jpeg << "b.PNG" << "png";
        QTest::addRow("jpg, PNG filter") << "c.jpg" << Png << "c.jpg" << "jpeg";
        QTest::addRow("jpeg, bitmap filter") << "d.jpeg" << Bitmap << "d.jpeg" << "jpeg";
        QTest::addRow("bmp, PNG filter") << "e.bmp" << Png << "e.bmp" << "bmp";
        QTest::addRow("no suffix, PNG filter") << "f" << Png << "f.png" << "png";
        QTest::addRow("no suffix, JPEG filter") << "g" << Jpeg << "g.jpg" << "jpeg";
        QTest::addRow("no suffix, bitmap filter") << "h" << Bitmap << "h.bmp" << "bmp";
        QTest::addRow("another suffix, PNG filter") << "i.gif" << Png << "i.gif.png" << "png";
        QTest::addRow("a dot in the name, JPEG filter") << "my.drawing" << Jpeg << "my.drawing.jpg" << "jpeg";
    }
    void formatFollowsTheSuffixOrTheFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, file);
        QFETCH(QString, format);
        FormFixture f;
        f.dialogs.fileNames = {Path(typed)};
        f.dialogs.nameFilters = {filter};
        f.form->Export();
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(FormatOf(Path(file)), format);
        if (file != typed)
            QVERIFY(!QFileInfo::exists(Path(typed)));
    }

    // Its own dialog, with its own last name: the document's name with .png at first, then the
    // name exported to, whatever Open and Save do meanwhile.
    void theDialogRemembersItsOwnName()
    {
        FormFixture f;
        f.form->Export(); // cancelled
        QCOMPARE(f.dialogs.fileRequests.size(), 1);
        const FileDialogRequest first = f.dialogs.fileRequests[0];
        QCOMPARE(first.mode, FileDialogRequest::Save);
        QCOMPARE(first.title, QStringLiteral("Export"));
        QCOMPARE(first.nameFilters,
                 (QStringList{"PNG image (*.png)", "JPEG image (*.jpg *.jpeg)", "Windows bitmap (*.bmp)"}));
        QCOMPARE(first.selectedFilter, Png);
        QCOMPARE(first.fileName, QStringLiteral("Untitled 1.png"));
        QVERIFY(!QFileInfo::exists("Untitled 1.png"));

        const QString opened = Path("holiday.jpeg");
        QVERIFY(fixtures::Write(opened, fixtures::Encoded(QImage(8, 8, QImage::Format_RGB32), "PNG")));
        f.form->OpenDropped(opened);
        f.form->Export();
        QCOMPARE(f.dialogs.fileRequests.last().fileName, Path("holiday.png"));

        f.dialogs.fileNames = {Path("shared.jpg"), Path("saved.bmp"), ScriptedDialogs::Enter};
        f.form->Export();
        QVERIFY(f.document().IsClean()); // as opened
        QCOMPARE(f.document().docName(), opened);
        f.Save();
        QCOMPARE(f.dialogs.fileRequests.last().fileName, Path("holiday.bmp")); // Save's own
        f.form->Export();
        QCOMPARE(f.dialogs.fileRequests.last().fileName, Path("shared.jpg"));
        QCOMPARE(f.dialogs.fileRequests.last().selectedFilter, Jpeg);
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(f.dialogs.questions.size(), 1); // Enter on the name exported to before
        QCOMPARE(f.document().docName(), Path("saved.bmp"));
    }

    // Replacing a file asks first; No, or no answer at all, leaves it as it was and goes back to
    // the dialog with the name and the filter still in it, where another name may be given.
    void replacingAFileAsksFirst_data()
    {
        QTest::addColumn<int>("answer"); // 1 Yes, 0 No, -1 none given
        QTest::addColumn<bool>("another"); // another name is given when the dialog comes back
        QTest::addRow("Yes") << 1 << false;
        QTest::addRow("No") << 0 << false;
        QTest::addRow("the default") << -1 << false;
        QTest::addRow("No, then another name") << 0 << true;
    }
    void replacingAFileAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, another);
        const QString path = Path(QStringLiteral("replaced %1").arg(QTest::currentDataTag()));
        const QString other = path + " instead.jpg";
        const QByteArray old = fixtures::Encoded(QImage(4, 4, QImage::Format_RGB32), "PNG");
        QVERIFY(fixtures::Write(path + ".png", old));
        FormFixture f;
        Blocks(f);
        f.dialogs.fileNames = {path};
        if (another)
            f.dialogs.fileNames.push_back(other);
        if (answer >= 0)
            f.dialogs.answers = {answer == 1};
        f.form->Export();
        QCOMPARE(f.dialogs.questions, QStringList{path + ".png already exists. Replace it?"});
        QVERIFY(f.dialogs.messages.isEmpty());
        if (answer == 1) {
            QCOMPARE(f.dialogs.fileRequests.size(), 1);
            QCOMPARE(QImage(path + ".png").convertToFormat(QImage::Format_RGB32), f.surface().Image());
        } else {
            QCOMPARE(savehelper::Bytes(path + ".png"), old);
            QCOMPARE(f.dialogs.fileRequests.size(), 2);
            QCOMPARE(f.dialogs.fileRequests[1].fileName, path + ".png");
            QCOMPARE(f.dialogs.fileRequests[1].selectedFilter, Png);
            QCOMPARE(FormatOf(other), another ? "jpeg" : "none");
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".daub-"), QStringList());
    }

    // A name that cannot be written is told with its reason, and what is there stays.
    void failureSaysWhyAndKeepsWhatIsThere_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a folder in the way") << "folder.png" << "it is a folder";
        QTest::addRow("under a regular file") << "old.png/new.png" << QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::addRow("a missing folder") << "nowhere/new.png" << QString::fromLocal8Bit(std::strerror(ENOENT));
    }
    void failureSaysWhyAndKeepsWhatIsThere()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QTemporaryDir place;
        const QByteArray old = fixtures::Encoded(QImage(4, 4, QImage::Format_RGB32), "PNG");
        QVERIFY(QDir(place.path()).mkpath("folder.png"));
        QVERIFY(fixtures::Write(place.filePath("folder.png/inside.png"), old));
        QVERIFY(fixtures::Write(place.filePath("old.png"), old));
        FormFixture f;
        f.dialogs.fileNames = {place.filePath(target)};
        f.dialogs.answers = {true};
        f.form->Export();
        QCOMPARE(f.dialogs.messages, QStringList{"Could not export " + place.filePath(target) + ": " + reason});
        QCOMPARE(Entries(place.path()), (QStringList{"folder.png", "old.png"}));
        QCOMPARE(Entries(place.filePath("folder.png")), QStringList{"inside.png"});
        QCOMPARE(savehelper::Bytes(place.filePath("old.png")), old);
        QCOMPARE(savehelper::Bytes(place.filePath("folder.png/inside.png")), old);
    }

    // Where the user may not write, or the file may grow no further, the export fails with the
    // system's reason, and the folder holds what it held.
    void unwritableFolderLosesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QStringList>("limits");
        QTest::addColumn<int>("reason");
        QTest::addRow("a new file in a read-only folder") << "new.png" << 0555 << QStringList() << EACCES;
        QTest::addRow("a read-only file in a read-only folder") << "picture.bmp" << 0555
                                                                << QStringList{"--read-only-file"} << EACCES;
        QTest::addRow("a file that may grow no further") << "picture.bmp" << 0755
                                                         << QStringList{"--file-size-limit", "65536"} << EFBIG;
    }
    void unwritableFolderLosesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, folderMode);
        QFETCH(QStringList, limits);
        QFETCH(int, reason);
        if (folderMode == 0555 && ::geteuid() == 0 && !Workshop::AsNobodyRefusal().isEmpty())
            QSKIP(qPrintable(Workshop::AsNobodyRefusal()));
        const QString folder = w.Folder(QTest::currentDataTag(), mode_t(folderMode));
        QVERIFY(!folder.isEmpty());
        if (limits.removeAll("--read-only-file") > 0)
            QVERIFY(Chmod(folder + "/picture.bmp", 0644));
        // Root may write anywhere: the export runs as nobody, who may not.
        if (folderMode == 0555 && ::geteuid() == 0)
            limits << "--as-nobody";
        const QString path = folder + '/' + target;
        const Report report = w.Save(limits + QStringList{"--export", path});
        QCOMPARE(report.messages,
                 QStringList{"Could not export " + path + ": " + QString::fromLocal8Bit(std::strerror(reason))});
        QCOMPARE(report.titleAfter, report.titleBefore);
        QCOMPARE(report.canvas, QStringLiteral("kept"));
        QCOMPARE(Entries(folder), QStringList{"picture.bmp"});
        QCOMPARE(Bytes(folder + "/picture.bmp"), w.old);
    }

    // A killed export leaves its file behind only where files cannot be unnamed; the next save
    // or export there takes it away, a PNG's start as a bitmap's.
    void killedExportLeavesNothingForLong()
    {
        const QString folder = w.Folder("killed export", 0755);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + "/picture.png";
        const std::optional<QStringList> seen =
            w.KilledMidSave({"--no-unnamed-files", "--stop-past", "100", "--export", path}, folder);
        QVERIFY(seen);
        QCOMPARE(*seen, (QStringList{".daub-*", "picture.bmp"}));
        const Report next = w.Save({"--no-unnamed-files", "--export", path});
        QCOMPARE(next.messages, QStringList());
        QCOMPARE(Names(folder), (QStringList{"picture.bmp", "picture.png"}));
        QCOMPARE(FormatOf(path), QStringLiteral("png"));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
