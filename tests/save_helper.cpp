// Saves a drawing through the window's Save button to the path given (or, with --export, exports
// it there, answering Yes to the question before replacing a file), in a process of its own so
// that a test can limit it, and reports on stdout, one "key<TAB>value" a line, what it saw: the
// title before and after, each message shown, whether the canvas kept its pixels, and then every
// entry of the nearest existing folder above the path with the bytes of each file, for tests
// whose folder only this process can see.
// Usage: save_helper [--file-size-limit BYTES] [--stop-past BYTES] [--as-nobody]
//                    [--no-unnamed-files] [--export] PATH
// (SaveLimits.h says what each option does.)

#include "SaveLimits.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

void Report(const char* key, const QString& value)
{
    std::printf("%s\t%s\n", key, value.toUtf8().constData());
}

QDir NearestFolderAbove(const QString& path)
{
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.isDir())
        folder.setFile(folder.absolutePath());
    return QDir(folder.absoluteFilePath());
}

} // namespace

int main(int argc, char* argv[])
{
    // Taken before Qt starts, so that all of the program runs under them.
    int arg = 1;
    bool exporting = false;
    for (; arg + 1 < argc; ++arg) {
        const QByteArray option = argv[arg];
        bool done = true;
        if (option == "--file-size-limit")
            done = limits::FileSizeLimit(std::strtoull(argv[++arg], nullptr, 10));
        else if (option == "--stop-past")
            done = limits::StopPast(std::strtoull(argv[++arg], nullptr, 10));
        else if (option == "--as-nobody")
            done = limits::BecomeNobody();
        else if (option == "--no-unnamed-files")
            done = limits::NoUnnamedFiles();
        else if (option == "--export")
            exporting = true;
        else
            break;
        if (!done)
            return 3;
    }
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: save_helper [--file-size-limit BYTES] [--stop-past BYTES] "
                             "[--as-nobody] [--no-unnamed-files] [--export] PATH\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[arg]);

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load(QString());
    form.show();
    Surface& canvas = form.document().surface();
    form.Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    form.pt_Click(5);
    form.Picture1_MouseDown(1, 0, 20, 30);
    form.Picture1_MouseMove(1, 0, 600, 400);
    canvas.Line(0, 479, 639, 0, RGB(0, 0, 255));
    // Export, as a key's command, waits until the button is let go.
    if (exporting)
        form.Picture1_MouseUp(1, 0, 600, 400);
    const QImage before = canvas.Image().copy();

    Report("title before", form.windowTitle());
    dialogs.fileNames.push_back(path);
    if (exporting) {
        dialogs.answers.push_back(true);
        form.Export();
    } else {
        form.Toolbar1_ButtonClick(Toolbar::SaveButton);
    }
    Report("title after", form.windowTitle());
    for (const QString& message : dialogs.messages)
        Report("message", message);
    Report("canvas", canvas.Image() == before ? "kept" : "changed");

    const QDir folder = NearestFolderAbove(path);
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& entry : folder.entryInfoList(all, QDir::Name)) {
        QFile file(entry.absoluteFilePath());
        const bool readable = entry.isFile() && file.open(QIODevice::ReadOnly);
        Report("entry", entry.fileName() + '\t'
                            + (readable ? QString::fromLatin1(file.readAll().toHex()) : "-"));
    }
    return 0;
}
