#include "app/Form1.h"
#include "panel/DialogHost.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDialogHost dialogs;
    Form1 form(dialogs);
    form.Form_Load(Form1::CommandLineText(QCoreApplication::arguments()));
    form.show();
    return app.exec();
}
