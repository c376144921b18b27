#pragma once

#include "Session.h"
#include "XServer.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdio>

// The main of a real-window test: reads --daub=PROGRAM and --scale=N, starts a private X server
// with room for the window and its dialogs at that scale, and runs the test class on it.
template <typename Test>
int RunWindowTest(int argc, char* argv[])
{
    Session::Options options;
    QStringList testArgs;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--daub="))
            options.program = arg.mid(7);
        else if (arg.startsWith("--scale="))
            options.scale = arg.mid(8).toInt();
        else
            testArgs << arg;
    }
    if (options.program.isEmpty() || options.scale < 1) {
        std::fprintf(stderr, "usage: %s --daub=PROGRAM [--scale=N] [Qt Test options]\n", argv[0]);
        return 2;
    }

    const XServer server(800 * options.scale, 600 * options.scale, 30'000);
    if (!server.running()) {
        std::printf("SKIP: no X server for the window test: %s\n", qPrintable(server.error()));
        return 77;
    }
    options.display = server.display();

    // This process watches the same screen, unscaled, to read what the window shows.
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    Test test(options);
    return QTest::qExec(&test, testArgs);
}
