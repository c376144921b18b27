// The start-up limit: a plain Qt window of the program's size and nothing in it. It follows the
// pointer as the canvas does, so that a drag over it brings it the same moves.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false); // as the program has it
    QApplication app(argc, argv);
    QWidget window;
    window.resize(694, 480);
    window.setMouseTracking(true);
    window.show();
    return app.exec();
}
