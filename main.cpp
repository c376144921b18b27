#include "app/FirstFrame.h"
#include "app/Form1.h"
#include "app/SessionEnd.h"
#include "app/WindowGone.h"
#include "panel/icons/AppIcon.h"
#include "panel/QtDialogHost.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Every argument belongs to the picture's path: Qt is handed only the program's name, so
    // that it takes none of them for an option of its own. Its environment variables still work.
    const QList<QByteArray> arguments(argv, argv + argc);
    int qtArgc = 1;
    QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false); // every move is drawn
    QApplication app(qtArgc, argv);
    // Lets the desktop match the window to its entry, daub.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("daub"));
    QtDialogHost dialogs;
    Form1 form(dialogs);
    const KeepAtExit keepAtExit([&form] { form.KeepBeforeEnd(); });
    form.Form_Load(Form1::CommandLineText(arguments));
    form.show();
    // A window just started takes the keyboard, with a window manager or without one.
    form.activateWindow();
    // Painting the icon at every size waits until the window is up, and so does what keeps a
    // drawing past the session's end and the question that offers back one an earlier run kept.
    AfterFirstFrame(form, [&form] {
        QApplication::setWindowIcon(AppIcon());
        CloseOnSessionEnd(form);
        CloseWhenDestroyed(form);
        QTimer::singleShot(0, &form, &Form1::OfferKeptCopies);
    });
    return app.exec();
}
