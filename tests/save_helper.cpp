// Saves a drawing through the window's Save button to the path given, in a process of its own so
// that a test can limit it, and reports on stdout, one "key<TAB>value" a line, what it saw: the
// title before and after, each message shown, whether the canvas kept its pixels, and then every
// entry of the nearest existing folder above the path with the bytes of each file, for tests
// whose folder only this process can see.
// Usage: save_helper [--file-size-limit BYTES] PATH

#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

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
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == "--file-size-limit") {
        const rlim_t bytes = args[1].toULongLong();
        const rlimit limit{bytes, bytes};
        // Past the limit a write fails with EFBIG instead of the process being killed.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            std::perror("save_helper: limiting the file size");
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: save_helper [--file-size-limit BYTES] PATH\n");
        return 2;
    }
    const QString path = args[0];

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
    const QImage before = canvas.Image().copy();

    Report("title before", form.windowTitle());
    dialogs.fileNames.push_back(path);
    form.Toolbar1_ButtonClick(Toolbar::SaveButton);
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
