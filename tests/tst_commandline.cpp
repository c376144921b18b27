#include "Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program started with arguments: every one of them is part of the picture's path,
// byte for byte, and Qt takes none for an option of its own.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void everyArgumentIsPartOfThePath_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("told");
        QTest::addRow("Qt's platform option") << QByteArrayList{"-platform", "x.png"}
                                            << QByteArray("Could not open -platform x.png: No such file or directory");
        QTest::addRow("Qt's style option") << QByteArrayList{"-style", "fusion"}
                                         << QByteArray("Could not open -style fusion: No such file or directory");
        QTest::addRow("Qt's display option") << QByteArrayList{"-display", ":99"}
                                           << QByteArray("Could not open -display :99: No such file or directory");
        QTest::addRow("a quoted name") << QByteArrayList{"\"a b.png\""}
                                     << QByteArray("Could not open \"a b.png\": No such file or directory");
    }
    void everyArgumentIsPartOfThePath()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, told);
        QVERIFY(Heard(arguments, told));
    }

    void aNameThatIsNotUtf8IsOpenedByItsBytes()
    {
        // A damaged picture under a Latin-1 name: told damaged, not missing, so its bytes were
        // the ones opened.
        const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.png";
        const QByteArray bytes = fixtures::RandomBytes(300, 5).prepend("\x89PNG\r\n\x1a\n");
        FILE* out = std::fopen(name.constData(), "wb");
        QVERIFY(out);
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
        std::fclose(out);
        const QByteArray shown = QFile::encodeName(dir.path()) + "/caf\xef\xbf\xbd.png";
        QVERIFY(Heard({name}, "Could not open " + shown + ": "));
        std::remove(name.constData());
    }

private:
    // Starts the program with the arguments, waits for `told` on its standard error, and
    // checks that it is still running then: the message is the one shown in the window.
    bool Heard(const QByteArrayList& arguments, const QByteArray& told)
    {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        // QProcess passes its arguments as UTF-8; a shell's printf makes each one's exact bytes.
        QString script = QStringLiteral("exec \"$0\"");
        for (const QByteArray& a : arguments) {
            script += QStringLiteral(" \"$(printf '");
            for (const char c : a)
                script += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
            script += QStringLiteral("')\"");
        }
        program.start("/bin/sh", {"-c", script, QStringLiteral(DAUB_PROGRAM)});
        QByteArray heard;
        const bool found = QTest::qWaitFor([&] {
            heard += program.readAllStandardError();
            return heard.contains(told) || program.state() == QProcess::NotRunning;
        }, 20000);
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(5000);
        if (!found || !heard.contains(told) || !running) {
            qWarning("heard %s; %s", heard.constData(), running ? "running" : "stopped");
            return false;
        }
        return true;
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
