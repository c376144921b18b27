// Grows a window with a drawing in it far beyond what memory allows, in a process of its own
// whose address space is limited, and reports on stdout, one "key<TAB>value" a line, what it saw:
// the canvas size and title before and after, and whether the canvas kept its pixels. Under
// AddressSanitizer, which needs address space of its own, allocations past the size given in
// ASAN_OPTIONS fail instead.
// Usage: grow_helper WIDTH HEIGHT

#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "view/Canvas.h"

#include <QApplication>

#include <sys/resource.h>

#include <cstdio>

namespace {

void Report(const char* key, const QString& value)
{
    std::printf("%s\t%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

QString SizeOf(const Surface& s) { return QStringLiteral("%1x%2").arg(s.Size().width()).arg(s.Size().height()); }

} // namespace

int main(int argc, char* argv[])
{
#if !defined(__SANITIZE_ADDRESS__)
    const rlim_t bytes = rlim_t(3) << 30;
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("grow_helper: limiting the address space");
        return 2;
    }
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc != 3)
        return 2;
    const QSize huge(QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt());

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load(QString());
    form.show();
    QCoreApplication::processEvents();
    form.Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    form.pt_Click(5);
    form.Picture1_MouseDown(1, 0, 20, 20);
    form.Picture1_MouseMove(1, 0, 600, 450);
    form.Picture1_MouseUp(1, 0, 600, 450);
    Surface& canvas = form.document().surface();
    const QImage drawn = canvas.Image().copy();
    Report("before", SizeOf(canvas));
    Report("title before", form.windowTitle());

    form.resize(huge);
    QCoreApplication::processEvents();
    Report("after", SizeOf(canvas));
    Report("title after", form.windowTitle());
    Report("kept", canvas.Image() == drawn ? "yes" : "no");

    // Drawing goes on, and a growth that fits still works.
    form.Picture1_MouseDown(1, 0, 20, 450);
    form.Picture1_MouseMove(1, 0, 100, 450);
    form.Picture1_MouseUp(1, 0, 100, 450);
    Report("drew", canvas.Point(60, 450) == Black ? "yes" : "no");
    form.resize(800, 600);
    QCoreApplication::processEvents();
    Report("regrown", SizeOf(canvas));
    Report("title regrown", form.windowTitle());
    return 0;
}
