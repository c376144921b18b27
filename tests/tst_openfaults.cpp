#include "Fixtures.h"
#include "FormFixture.h"
#include "core/NativePath.h"
#include "files/PictureLoader.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Png()
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    return fixtures::Encoded(image, "PNG");
}

bool WriteAt(int folder, const char* name, const QByteArray& bytes)
{
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// A picture at the end of a chain of folders whose whole path is longer than the system
// takes; made and removed a folder at a time, each step short.
class DeepPicture {
public:
    DeepPicture(const QString& root, int depth) : link_(200, 'f')
    {
        folders_.push_back(::open(QFile::encodeName(root).constData(), O_DIRECTORY | O_CLOEXEC));
        path = root;
        for (int i = 0; i < depth && folders_.back() >= 0; ++i) {
            ::mkdirat(folders_.back(), link_.constData(), 0700);
            folders_.push_back(::openat(folders_.back(), link_.constData(), O_DIRECTORY | O_CLOEXEC));
            path += '/' + QString::fromLatin1(link_);
        }
        path += QStringLiteral("/picture.png");
        made = folders_.back() >= 0 && WriteAt(folders_.back(), "picture.png", Png());
    }
    ~DeepPicture()
    {
        ::unlinkat(folders_.back(), "picture.png", 0);
        for (std::size_t i = folders_.size() - 1; i > 0; --i) {
            ::close(folders_[i]);
            ::unlinkat(folders_[i - 1], link_.constData(), AT_REMOVEDIR);
        }
        ::close(folders_[0]);
    }

    QString path;
    bool made = false;

private:
    QByteArray link_;
    std::vector<int> folders_;
};

} // namespace

class TestOpenFaults : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The reason is the system's own, from the call that failed.
    void reasonIsTheSystems_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QVERIFY(fixtures::Write(Path("plain.png"), Png()));
        QVERIFY(QFile::link(Path("gone.png"), Path("dangling.png")));
        QVERIFY(QFile::link(Path("loop b.png"), Path("loop a.png")));
        QVERIFY(QFile::link(Path("loop a.png"), Path("loop b.png")));
        QTest::addRow("missing") << Path("not here.png") << ENOENT;
        QTest::addRow("dangling link") << Path("dangling.png") << ENOENT;
        QTest::addRow("links in a loop") << Path("loop a.png") << ELOOP;
        QTest::addRow("under a regular file") << Path("plain.png/a.png") << ENOTDIR;
        QTest::addRow("name past 255 bytes") << Path(QString(300, 'n') + ".png") << ENAMETOOLONG;
    }
    void reasonIsTheSystems()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        const LoadedPicture loaded = LoadPicture(path, White);
        QCOMPARE(loaded.error, SystemReason(error));
    }

    void existingPictureAtAPathTooLongToOpen()
    {
        const DeepPicture deep(dir.path(), 25);
        QVERIFY(deep.made);
        QVERIFY(deep.path.size() > 5000);
        FormFixture f;
        const QString title = f.form->windowTitle();
        f.dialogs.fileNames.push_back(deep.path);
        f.Load();
        QCOMPARE(f.dialogs.messages,
                 QStringList{"Could not open " + deep.path + ": " + SystemReason(ENAMETOOLONG)});
        QCOMPARE(f.form->windowTitle(), title);
    }

    // A pipe put in the picture's place at any moment is refused at once: the loader looks at
    // what it opened, never at the name and then the opening.
    void neverWaitsForAPipeSwappedIn()
    {
        const QByteArray picture = QFile::encodeName(Path("swapped.png"));
        const QByteArray pipe = QFile::encodeName(Path("swapped.fifo"));
        QVERIFY(fixtures::Write(Path("swapped.png"), Png()));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        if (::renameat2(AT_FDCWD, picture.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE) != 0)
            QSKIP("this file system cannot exchange two names");

        std::atomic<bool> done{false};
        std::thread swapper([&] {
            while (!done)
                ::renameat2(AT_FDCWD, picture.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE);
        });
        // A load that waits on the pipe is let go by a writer, so that the test ends either way.
        using Clock = std::chrono::steady_clock;
        std::atomic<Clock::rep> loadStarted{0};
        std::atomic<int> waits{0};
        std::thread watchdog([&] {
            while (!done) {
                const Clock::rep started = loadStarted;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (started == 0 || started != loadStarted
                    || Clock::now().time_since_epoch().count() - started < 100'000'000)
                    continue;
                ++waits;
                for (const QByteArray& name : {picture, pipe})
                    if (const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                        ::close(fd);
            }
        });
        const auto end = Clock::now() + std::chrono::seconds(1);
        int loads = 0, opened = 0;
        for (; Clock::now() < end; ++loads) {
            loadStarted = Clock::now().time_since_epoch().count();
            opened += LoadPicture(Path("swapped.png"), White).ok() ? 1 : 0;
            loadStarted = 0;
        }
        done = true;
        swapper.join();
        watchdog.join();
        qInfo("%d loads, %d opened the picture, %d waited on the pipe", loads, opened, int(waits));
        QCOMPARE(int(waits), 0);
    }

    // A name that is not UTF-8 reaches the system byte for byte and shows readably.
    void nameThatIsNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(dir.path());
        const int fd = ::open(folder.constData(), O_DIRECTORY | O_CLOEXEC);
        QVERIFY(WriteAt(fd, "caf\xe9.png", Png()));
        ::close(fd);
        const QString path = PathFromNative(folder + "/caf\xe9.png");
        // Qt cannot name it to remove it with the folder.
        const auto remove = qScopeGuard([&] { ::unlink(NativePath(path).constData()); });
        QVERIFY(!NativePath(path).isValidUtf8());

        const LoadedPicture loaded = LoadPicture(path, White);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        FormFixture f(path);
        QCOMPARE(f.surface().Point(4, 2), RGB(0, 0, 255));
        QCOMPARE(f.form->windowTitle(), DisplayPath(path) + " - 640x480");
        QVERIFY(f.form->windowTitle().contains(QStringLiteral("caf\ufffd.png")));

        // A message shows the name readably too.
        FormFixture g;
        const QString missing = PathFromNative(folder + "/gone\xe9.png");
        g.dialogs.fileNames.push_back(missing);
        g.Load();
        QCOMPARE(g.dialogs.messages,
                 QStringList{"Could not open " + DisplayPath(missing) + ": " + SystemReason(ENOENT)});
    }
};

QTEST_MAIN(TestOpenFaults)
#include "tst_openfaults.moc"
