#include "app/Form1.h"
#include "panel/QtDialogHost.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Lets the desktop match the window to its entry, daub.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("daub"));
    QtDialogHost dialogs;
    Form1 form(dialogs);
    form.Form_Load(Form1::CommandLineText(QCoreApplication::arguments()));
    form.show();
    return app.exec();
}
