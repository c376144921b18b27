// A process that ends by a close: it prints "closing <steady clock ns>" at the moment the close
// begins, so that the benchmark times from there until the process has ended.
//   keep_close          draws on a 3840 x 2160 canvas, leaves it unsaved, and closes the window
//                       as a close request does
//   keep_close durable  the limit: writes as many bytes as the kept copy of that canvas with
//                       fwrite to a new file beside it, fsyncs it and renames it over the last
#include "Answers.h"
#include "Showing.h"
#include "app/Form1.h"
#include "files/StateFolder.h"
#include "files/keep/KeptFile.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr QSize Large{3840, 2160};

void SayClosing()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("closing %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
}

int Durable()
{
    const std::vector<char> bytes(std::size_t(KeptFileBytes(Large, 10)), 'x');
    const QByteArray folder = StateFolder();
    const QByteArray temporary = folder + "/durable.tmp", path = folder + "/durable.bmp";
    SayClosing();
    std::FILE* file = std::fopen(temporary.constData(), "wb");
    bool done = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()
                && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    if (file)
        done = std::fclose(file) == 0 && done;
    return done && std::rename(temporary.constData(), path.constData()) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "durable") == 0)
        return Durable();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Answers dialogs;
    Form1 form(dialogs);
    if (!ShowWithCanvas(form, Large))
        return 1;
    form.Toolbar1_ButtonClick(Tools::ButtonOf(Tools::Draw));
    form.pt_Click(8);
    form.Picture1_MouseDown(1, 0, 40, 30);
    for (int step = 1; step <= 1000; ++step)
        form.Picture1_MouseMove(1, 0, 40.0f + 3.8f * float(step), 30.0f + 2.1f * float(step));
    form.Picture1_MouseUp(1, 0, 3840, 2130);
    // A moment for what a release sets going, as a hand takes to reach the close button.
    QTimer::singleShot(200, &form, [&form] {
        SayClosing();
        form.close();
    });
    return app.exec();
}
