/*
 * Drives the real main window with synthetic key, mouse and drag events and checks what the user
 * would see: chosen tool, toolbar, pixels, window title and recorded dialogs. Most tests build a
 * fresh FormFixture, whose scripted dialogs answer file requests and keep every message, so
 * nothing waits for a person. Key tests activate the window before sending keys, while drop tests
 * send their events straight to the form and need no activation. Opening a dropped file is
 * expected only after the drop event has returned, so those tests let the event loop run before
 * they look at the result.
 */
#include "Fixtures.h"
#include "FormFixture.h"

#include "core/NativePath.h"

#include <QAbstractButton>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Qt matches window shortcuts only in the active window, so this comes before the first key is
// sent. The wait is needed because the window system activates a window asynchronously.
void Activate(FormFixture& f)
{
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
}

// Adds up every kind of dialog on record. Two equal readings therefore mean that nothing at all
// was asked or said between them.
qsizetype DialogsShown(const ScriptedDialogs& dialogs)
{
    return dialogs.messages.size() + dialogs.fileRequests.size() + dialogs.questions.size()
           + dialogs.colourStarts.size();
}

// A drag of the mime data over the window, dropped when it is taken; whether it was taken. The
// drop must be answered before anything is opened or said, which then comes after it: the drag's
// source waits for the answer.
bool DragAndDrop(FormFixture& f, const std::unique_ptr<QMimeData>& data)
{
    Form1& form = *f.form;
    // The events carry this bare pointer and do not own the data, so the caller's unique_ptr has
    // to live until the function returns. A temporary passed as the argument does.
    const QMimeData* mime = data.get();
    const QPoint at(300, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &move);
    if (!move.isAccepted())
        return false;
    // The dialog count and the document's revision are read just before the drop. A change in
    // either straight after sendEvent means the work was done inside the event handler.
    const qsizetype before = DialogsShown(f.dialogs);
    const std::uint64_t revision = f.document().Revision();
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    // QVERIFY cannot be used here because it returns without a value. qFail records the failure
    // and the function carries on to its result.
    if (DialogsShown(f.dialogs) != before || f.document().Revision() != revision)
        QTest::qFail("the drop was not answered before the file was opened", __FILE__, __LINE__);
    // Runs the opening that the drop left for later, so the caller can check pixels, title and
    // messages as soon as this returns.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> Files(const QList<QUrl>& urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

} // namespace

class TestKeys : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The picture is 30 x 20, far smaller than the 640 x 480 canvas. Tests rely on that: (5, 5)
    // lies inside it and shows its colour, while (120, 100) lies outside.
    QString Picture(const QString& name, QRgb colour)
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        fixtures::Write(path, fixtures::Encoded(picture, "PNG"));
        return path;
    }

private slots:
    void lettersChooseTools_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("button");
        // The rows come from the tool table itself, so a tool added there is tested without a
        // change here.
        for (const Tools::ToolInfo& info : Tools::Table)
            QTest::addRow("%c, %s", info.key, info.tooltip) << int(info.key) << int(info.code) << info.buttonIndex;
    }
    void lettersChooseTools()
    {
        QFETCH(int, key);
        QFETCH(int, tool);
        QFETCH(int, button);
        FormFixture f;
        Activate(f);
        // An anchor left by a press, which a shape tool's letter clears as its click does.
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 40, 30);
        f.form->Picture1_MouseUp(1, 0, 40, 30);
        QTest::keyClick(f.form.get(), Qt::Key(key));
        QCOMPARE(int(f.state().tool), tool);
        // Buttons count from 1. Every one is checked, so a previously pressed button that stayed
        // down fails as well as a wrong one.
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            QCOMPARE(f.toolbar().Value(i), i == button ? 1 : 0);
        const bool shape = Tools::IsShape(tool);
        QCOMPARE(f.state().HasAnchor(), !shape);
    }

    void saveAndOpenKeysAreTheButtons()
    {
        FormFixture f;
        Activate(f);
        f.Choose(Tools::Fill);
        const QString saved = dir.filePath("keys.bmp");
        // The scripted names are used up in order: the save request takes the first, the open
        // request the second.
        f.dialogs.fileNames = {saved, Picture("opened.png", qRgb(0, 255, 0))};
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.dialogs.fileRequests.size(), 1);
        QCOMPARE(f.dialogs.fileRequests[0].mode, FileDialogRequest::Save);
        QVERIFY(QFileInfo::exists(saved));
        QCOMPARE(f.form->windowTitle(), saved + " - 640x480");
        QTest::keyClick(f.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.dialogs.fileRequests.size(), 2);
        QCOMPARE(f.dialogs.fileRequests[1].mode, FileDialogRequest::Open);
        QCOMPARE(f.surface().Point(5, 5), RGB(0, 255, 0));
        // Neither is a tool: Fill stays chosen.
        QCOMPARE(int(f.state().tool), int(Tools::Fill));
        QCOMPARE(f.toolbar().Value(6), 1);
    }

    // The same letter is sent again after the release and must then work, which shows that the
    // earlier silence came from the held button and not from a key that never arrived.
    void keysDoNothingWhileAButtonIsHeldOnTheCanvas()
    {
        FormFixture f;
        Activate(f);
        f.Choose(Tools::Draw);
        f.form->Picture1_MouseDown(1, 0, 10, 10);
        QTest::keyClick(f.form.get(), Qt::Key_L);
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(f.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(int(f.state().tool), int(Tools::Draw));
        QVERIFY(f.dialogs.fileRequests.isEmpty());
        f.form->Picture1_MouseUp(1, 0, 10, 10);
        QTest::keyClick(f.form.get(), Qt::Key_L);
        QCOMPARE(int(f.state().tool), int(Tools::Line));
    }

    // The last two rows use whatever keys the platform binds to Close and Quit, which may repeat a
    // row above.
    void noKeyClosesTheWindow_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::addRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::addRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::addRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4);
        QTest::addRow("Close") << QKeySequence(QKeySequence::Close);
        QTest::addRow("Quit") << QKeySequence(QKeySequence::Quit);
    }
    void noKeyClosesTheWindow()
    {
        QFETCH(QKeySequence, keys);
        FormFixture f;
        Activate(f);
        f.Choose(Tools::Draw);
        // The line runs from x = 10 to x = 50, so (30, 10) is black as long as the drawing
        // survives the key.
        f.Drag({{10, 10}, {50, 10}});
        QTest::keySequence(f.form.get(), keys);
        QCoreApplication::processEvents();
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.surface().Point(30, 10), Black);
    }

    void droppedPictureOpensAsLoad()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        // This line lies outside the 30 x 20 picture dropped next. It must be gone after the load,
        // which shows that the rest of the canvas is cleared, and be back after a single Undo,
        // together with the old title.
        f.Drag({{100, 100}, {150, 100}});
        const QString path = Picture("dropped.png", qRgb(0, 0, 255));
        QVERIFY(DragAndDrop(f, Files({QUrl::fromLocalFile(path)})));
        QCOMPARE(f.surface().Point(5, 5), RGB(0, 0, 255));
        QCOMPARE(f.surface().Point(120, 100), White);
        QCOMPARE(f.form->windowTitle(), path + " - 640x480");
        QCOMPARE(f.form->cd().FileName, path);
        QVERIFY(f.dialogs.messages.isEmpty());
        f.form->Undo();
        QCOMPARE(f.surface().Point(120, 100), Black);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    void droppedFileThatIsNoPictureIsToldAndChangesNothing()
    {
        FormFixture f;
        f.Choose(Tools::Draw);
        f.Drag({{100, 100}, {150, 100}});
        // A deep copy, so later drawing on the surface cannot alter the image it is compared with.
        const QImage before = f.surface().Image().copy();
        const QString path = dir.filePath("notes.txt");
        QVERIFY(fixtures::Write(path, "not a picture"));
        // The drop is still accepted, since the content is judged only when the file is opened.
        // The failure then arrives as a message.
        QVERIFY(DragAndDrop(f, Files({QUrl::fromLocalFile(path)})));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].startsWith("Could not open " + path + ": "),
                 qPrintable(f.dialogs.messages[0]));
        QCOMPARE(f.surface().Image(), before);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
    }

    void dropOfAnythingElseIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("text") << "text";
        QTest::addRow("a web address") << "http";
        QTest::addRow("two files") << "two";
        QTest::addRow("no urls") << "none";
    }
    void dropOfAnythingElseIsRefused()
    {
        QFETCH(QString, kind);
        FormFixture f;
        const QString path = Picture("refused.png", qRgb(255, 0, 0));
        auto mime = std::make_unique<QMimeData>();
        if (kind == "text")
            mime->setText(path);
        else if (kind == "http")
            mime->setUrls({QUrl("http://example.org/picture.png")});
        else if (kind == "two")
            mime->setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
        QVERIFY(!DragAndDrop(f, mime));
        QCOMPARE(f.surface().Point(5, 5), White);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    // A picture dropped while a button is held on the canvas is refused at the drop, and
    // nothing opens after it.
    void dropDuringAStrokeIsRefused()
    {
        FormFixture f;
        const auto mime = Files({QUrl::fromLocalFile(Picture("later.png", qRgb(255, 0, 0)))});
        const QPoint at(300, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        f.Choose(Tools::Draw);
        // The press comes after the drag was accepted, so the drop itself has to notice the held
        // button.
        f.form->Picture1_MouseDown(1, 0, 100, 100);
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.form.get(), &drop);
        QVERIFY(!drop.isAccepted());
        QCoreApplication::processEvents();
        f.form->Picture1_MouseUp(1, 0, 100, 100);
        QCOMPARE(f.surface().Point(5, 5), White);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Untitled 1 - 640x480"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void droppedNameThatIsNotUtf8Opens()
    {
        // The byte E9 followed by a dot is not valid UTF-8, so a plain QString cannot hold this
        // name unchanged. The file is therefore written with the C functions, which take the raw
        // bytes.
        const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.png";
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(255, 255, 0));
        // Set up before the file is created, so it is removed even when a check below leaves the
        // test early.
        const auto removed = qScopeGuard([&name] { std::remove(name.constData()); });
        {
            const QByteArray bytes = fixtures::Encoded(picture, "PNG");
            FILE* out = std::fopen(name.constData(), "wb");
            QVERIFY(out);
            QCOMPARE(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out), std::size_t(bytes.size()));
            std::fclose(out);
        }
        FormFixture f;
        QUrl url;
        url.setScheme("file");
        // Percent-encoding turns the odd byte into %E9 and leaves the slashes alone. The result is
        // plain ASCII, so fromLatin1 loses nothing.
        url.setPath(QString::fromLatin1(name.toPercentEncoding("/")), QUrl::TolerantMode);
        QVERIFY(DragAndDrop(f, Files({url})));
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(f.surface().Point(1, 1), RGB(255, 255, 0));
        // The document's name must lead back to the exact bytes on disk, while the title shows the
        // replacement character in place of the bad byte.
        QCOMPARE(NativePath(f.document().docName()), name);
        QVERIFY(f.form->windowTitle().startsWith(DisplayPath(f.document().docName())));
        QVERIFY(f.form->windowTitle().contains(QStringLiteral("caf\uFFFD.png")));
    }

    void failedStartUpPictureIsToldOnceShown()
    {
        ScriptedDialogs dialogs;
        // Built without the fixture, because the load has to happen before the window is first
        // shown.
        Form1 form(dialogs);
        const QString missing = dir.filePath("not there.png");
        QVERIFY(!form.Form_Load(missing));
        QVERIFY(dialogs.messages.isEmpty()); // not before the window is up
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].startsWith("Could not open " + missing + ": "),
                 qPrintable(dialogs.messages[0]));
        QCOMPARE(form.windowTitle(), QStringLiteral(" - 640x480"));
        QCOMPARE(form.ui().Picture1->surface().Point(5, 5), White);
        // Showing the window a second time must not repeat the message. The short wait gives a
        // repeated one time to appear.
        form.hide();
        form.show();
        QTest::qWait(20);
        QCOMPARE(dialogs.messages.size(), 1);
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
