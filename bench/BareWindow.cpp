// The start-up limit: a plain Qt window of the program's size and nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(694, 480);
    window.show();
    return app.exec();
}
