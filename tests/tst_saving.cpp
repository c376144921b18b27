#include "Fixtures.h"
#include "FormFixture.h"
#include "core/NativePath.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage Small()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return image;
}

// The names in a folder, byte for byte.
QList<QByteArray> Names(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* d = ::opendir(folder.constData());
    while (const dirent* entry = d ? ::readdir(d) : nullptr)
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    if (d)
        ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const QString& path, bool follow = true)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return 0;
    return info.st_mode;
}

void Scribble(FormFixture& f)
{
    f.surface().Line(3, 2, 200, 150, RGB(200, 30, 90));
    f.canvas().Refresh();
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void init()
    {
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            QFile::remove(Path(name));
    }

    // Enter in the save dialog after opening a picture of another kind writes a bitmap beside
    // it under the ".bmp" name, never over the picture.
    void enterAfterOpeningKeepsThePicture_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("saved");
        QTest::addRow("png") << "photo.png" << "photo.bmp" << "photo.bmp";
        QTest::addRow("jpeg in capitals") << "photo.JPG" << "photo.bmp" << "photo.bmp";
        QTest::addRow("two extensions") << "scan.tar.gif" << "scan.tar.bmp" << "scan.tar.bmp";
        QTest::addRow("a bitmap keeps its name") << "drawing.BMP" << "drawing.BMP" << "drawing.BMP";
        QTest::addRow("no extension") << "picture" << "picture" << "picture.bmp";
    }
    void enterAfterOpeningKeepsThePicture()
    {
        QFETCH(QString, opened);
        QFETCH(QString, offered);
        QFETCH(QString, saved);
        const bool bitmap = opened.endsWith(".BMP");
        const QByteArray picture = fixtures::Encoded(Small(), bitmap ? "BMP" : "PNG");
        QVERIFY(fixtures::Write(Path(opened), picture));
        FormFixture f;
        f.dialogs.fileNames = {Path(opened), ScriptedDialogs::Enter};
        f.Load();
        f.Save();
        QCOMPARE(f.dialogs.fileRequests.size(), 2);
        QCOMPARE(f.dialogs.fileRequests[1].fileName, Path(offered));
        QCOMPARE(f.dialogs.messages, QStringList());
        QCOMPARE(f.dialogs.questions, QStringList());
        if (saved != opened)
            QCOMPARE(Bytes(Path(opened)), picture);
        QCOMPARE(Bytes(Path(saved)).left(2), QByteArray("BM"));
        QCOMPARE(f.form->windowTitle(), Path(saved) + " - 640x480");
    }

    // Saving over a file whose content is not a Windows bitmap asks first; No changes nothing.
    void replacingAnotherKindOfFileAsks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replaced");
        const QByteArray bmp = fixtures::Encoded(Small(), "BMP");
        const QByteArray png = fixtures::Encoded(Small(), "PNG");
        QTest::addRow("bitmap") << "old.bmp" << bmp << QList<bool>{} << false << true;
        QTest::addRow("bitmap named .png") << "old.png" << bmp << QList<bool>{} << false << true;
        QTest::addRow("png named .bmp, not answered") << "png.bmp" << png << QList<bool>{} << true << false;
        QTest::addRow("png named .bmp, Yes") << "png.bmp" << png << QList<bool>{true} << true << true;
        QTest::addRow("jpeg, No") << "photo.jpg" << fixtures::Encoded(Small(), "JPEG") << QList<bool>{false}
                                  << true << false;
        QTest::addRow("header-less DIB, No") << "picture.dib" << bmp.mid(14) << QList<bool>{false} << true
                                             << false;
        QTest::addRow("text, Yes") << "notes.txt" << QByteArray("keep me\n") << QList<bool>{true} << true
                                   << true;
        QTest::addRow("empty file, No") << "empty.bmp" << QByteArray() << QList<bool>{false} << true << false;
    }
    void replacingAnotherKindOfFileAsks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, replaced);
        QVERIFY(fixtures::Write(Path(name), bytes));
        FormFixture f;
        Scribble(f);
        const QString title = f.form->windowTitle();
        const QString docName = f.document().docName();
        f.dialogs.answers.assign(answers.begin(), answers.end());
        f.dialogs.fileNames.push_back(Path(name));
        f.Save();
        QCOMPARE(f.dialogs.questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(f.dialogs.questions[0].contains(Path(name)), qPrintable(f.dialogs.questions[0]));
        QCOMPARE(f.dialogs.messages, QStringList());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        if (replaced) {
            QCOMPARE(Bytes(Path(name)).left(2), QByteArray("BM"));
            QCOMPARE(f.form->windowTitle(), Path(name) + " - 640x480");
            QCOMPARE(f.document().docName(), Path(name));
        } else {
            QCOMPARE(Bytes(Path(name)), bytes);
            QCOMPARE(f.form->windowTitle(), title);
            QCOMPARE(f.document().docName(), docName);
        }
    }

    // No to replacing goes back to the save dialog with the name still in it, as file dialogs
    // do; from there a Cancel ends the save with nothing written.
    void noGoesBackToTheDialog_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("saved");
        QTest::addRow("No, then Cancel") << QStringList{"photo.png"} << QList<bool>{false} << "";
        QTest::addRow("No, then another name")
            << QStringList{"photo.png", "other.bmp"} << QList<bool>{false} << "other.bmp";
        QTest::addRow("No, then the same name and Yes")
            << QStringList{"photo.png", ScriptedDialogs::Enter} << QList<bool>{false, true} << "photo.png";
        QTest::addRow("No twice, then Cancel")
            << QStringList{"photo.png", ScriptedDialogs::Enter} << QList<bool>{false, false} << "";
    }
    void noGoesBackToTheDialog()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, saved);
        const QByteArray png = fixtures::Encoded(Small(), "PNG");
        QVERIFY(fixtures::Write(Path("photo.png"), png));
        FormFixture f;
        Scribble(f);
        const QString title = f.form->windowTitle();
        for (const QString& name : names)
            f.dialogs.fileNames.push_back(name == ScriptedDialogs::Enter ? name : Path(name));
        f.dialogs.answers.assign(answers.begin(), answers.end());
        f.Save();
        QCOMPARE(f.dialogs.questions.size(), answers.size());
        // Each question is followed by the dialog again, starting from the name refused.
        QCOMPARE(f.dialogs.fileRequests.size(), saved.isEmpty() ? answers.size() + 1 : names.size());
        for (qsizetype i = 1; i < f.dialogs.fileRequests.size(); ++i)
            QCOMPARE(f.dialogs.fileRequests[i].fileName, Path("photo.png"));
        QCOMPARE(f.dialogs.messages, QStringList());
        if (saved != "photo.png")
            QCOMPARE(Bytes(Path("photo.png")), png);
        if (saved.isEmpty()) {
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.png"});
            QCOMPARE(f.form->windowTitle(), title);
        } else {
            QCOMPARE(Bytes(Path(saved)).left(2), QByteArray("BM"));
            QCOMPARE(f.form->windowTitle(), Path(saved) + " - 640x480");
        }
    }

    // A pipe or a device stays what it is: nothing replaces it with a regular file.
    void pipeIsNotSavedOver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("pipe") << "pipe.bmp";
        QTest::addRow("link to a pipe") << "link.bmp";
    }
    void pipeIsNotSavedOver()
    {
        QFETCH(QString, name);
        QCOMPARE(::mkfifo(QFile::encodeName(Path("pipe.bmp")).constData(), 0600), 0);
        QVERIFY(QFile::link("pipe.bmp", Path("link.bmp")));
        FormFixture f;
        const QString title = f.form->windowTitle();
        f.dialogs.fileNames.push_back(Path(name));
        f.Save();
        QCOMPARE(f.dialogs.messages, QStringList{"Could not save " + Path(name) + ": it is not a regular file"});
        QCOMPARE(f.dialogs.questions, QStringList());
        QVERIFY(S_ISFIFO(ModeOf(Path("pipe.bmp"))));
        QVERIFY(S_ISLNK(ModeOf(Path("link.bmp"), false)));
        QCOMPARE(f.form->windowTitle(), title);
    }

    // As a careful editor does: the permissions stay, and a link stays a link to the new file.
    void replacedFileKeepsWhatUsersRelyOn()
    {
        const QByteArray old = fixtures::Encoded(Small(), "BMP");
        QVERIFY(fixtures::Write(Path("private.bmp"), old));
        QCOMPARE(::chmod(QFile::encodeName(Path("private.bmp")).constData(), 0640), 0);
        QVERIFY(fixtures::Write(Path("real.bmp"), old));
        QVERIFY(QFile::link("real.bmp", Path("link.bmp")));
        QVERIFY(QFile::link("later.bmp", Path("dangling.bmp")));
        FormFixture f;
        Scribble(f);
        f.dialogs.fileNames = {Path("private.bmp"), Path("link.bmp"), Path("dangling.bmp"), Path("new.bmp")};
        for (int i = 0; i < 4; ++i)
            f.Save();
        QCOMPARE(f.dialogs.messages, QStringList());
        QCOMPARE(ModeOf(Path("private.bmp")) & 07777, mode_t(0640));
        QVERIFY(Bytes(Path("private.bmp")) != old);
        QVERIFY(S_ISLNK(ModeOf(Path("link.bmp"), false)));
        QCOMPARE(QFile::symLinkTarget(Path("link.bmp")), Path("real.bmp"));
        QCOMPARE(Bytes(Path("real.bmp")), Bytes(Path("private.bmp")));
        QVERIFY(S_ISLNK(ModeOf(Path("dangling.bmp"), false)));
        QCOMPARE(Bytes(Path("later.bmp")), Bytes(Path("private.bmp")));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(ModeOf(Path("new.bmp")) & 07777, mode_t(0666 & ~mask));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{"dangling.bmp", "later.bmp", "link.bmp", "new.bmp", "private.bmp", "real.bmp"}));
    }

    // A name that is not UTF-8 is written byte for byte, and shows readably in the title.
    void nameThatIsNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(dir.path());
        const QString path = PathFromNative(folder + "/dessin \xe9t\xe9.bmp");
        const auto remove = qScopeGuard([&] { ::unlink(NativePath(path).constData()); });
        FormFixture f;
        Scribble(f);
        f.dialogs.fileNames.push_back(path);
        f.Save();
        QCOMPARE(f.dialogs.messages, QStringList());
        QCOMPARE(Names(folder), QList<QByteArray>{"dessin \xe9t\xe9.bmp"});
        QCOMPARE(f.form->windowTitle(), DisplayPath(path) + " - 640x480");

        FormFixture g;
        g.dialogs.fileNames.push_back(path);
        g.Load();
        QCOMPARE(g.dialogs.messages, QStringList());
        QCOMPARE(g.surface().Image(), f.surface().Image());
    }
};

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
