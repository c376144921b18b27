#include "Closing.h"
#include "Drawing.h"
#include "Session.h"
#include "SessionBus.h"
#include "WindowMain.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>


using namespace Drawing;
namespace Map = WindowMap;

// A drawing that was never saved outlives its program, in the real window: killed, closed as a
// window manager asks, ended by the session, cut off from the display or its window destroyed, it is offered at the next start and restored
// to the pixel; discarded, it is gone. The slots run in order, each starting from the last.
class TestKeptWindow : public QObject {
    Q_OBJECT

public:
    explicit TestKeptWindow(Session::Options options) : options_(std::move(options)) {}

private slots:
    void initTestCase()
    {
        QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString()));
        picturePath_ = dir_.filePath("start.png");
        QVERIFY(Picture().save(picturePath_));
        options_.stateDir = dir_.filePath("state");
        // A session bus as a desktop has one; without, Qt's search for it leaks at every end.
        bus_ = std::make_unique<SessionBus>(dir_.path(), options_.display, 10'000);
        if (bus_->running())
            options_.busAddress = bus_->address();
        Start();
    }

    void aKilledDrawingComesBack()
    {
        const QString drawn = DrawBeforeClosing(*session_);
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
        // The copy is made a moment after the last step; the kill comes once it has been.
        const QImage canvas = session_->CanvasShot();
        QVERIFY2(QTest::qWaitFor([&] { return CopyNewerThan(stepsEnded_); }, 20'000), "no copy kept");
        QVERIFY2(session_->Kill(), qPrintable(session_->error()));
        RestoreInANewRun(canvas);
    }

    void aClosedDrawingComesBack()
    {
        QVERIFY2(session_->PickColour(Map::BrightRed), qPrintable(session_->error()));
        QVERIFY2(session_->Choose(Map::Draw), qPrintable(session_->error()));
        QVERIFY2(session_->Stroke(RedStroke.path, Red), qPrintable(session_->error()));
        // Closed at once, before the copy would be made otherwise.
        const QImage canvas = session_->CanvasShot();
        QVERIFY2(session_->Close(CloseTimeoutMs), qPrintable(session_->error()));
        RestoreInANewRun(canvas);
    }

    void aDrawingTheSessionEndedComesBack()
    {
        QVERIFY2(session_->Choose(Map::Line), qPrintable(session_->error()));
        QVERIFY2(session_->Press({Shapes[0].from, Shapes[0].to}) && session_->Release(),
                 qPrintable(session_->error()));
        QString m = session_->WaitForScreen(Shapes[0].drawn);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        const QImage canvas = session_->CanvasShot();
        QVERIFY2(session_->Terminate(CloseTimeoutMs), qPrintable(session_->error()));
        RestoreInANewRun(canvas);
    }

    void aDrawingCutOffFromTheDisplayComesBack()
    {
        // Cut off with the button still held, moments after the stroke began: what it drew
        // so far is kept with the rest.
        const QList<QPoint>& path = UndoneStroke.path;
        QVERIFY2(session_->Choose(Map::Draw), qPrintable(session_->error()));
        const auto letGo = qScopeGuard([this] { session_->LetGo(); });
        // One leg at a time, each waited for: moves that queue up merge, cutting a corner.
        QVERIFY2(session_->Press({path[0]}) && session_->MoveHeld(path[0], path[1]),
                 qPrintable(session_->error()));
        QString m = session_->WaitForScreen({{path[1], Black}});
        QVERIFY2(m.isEmpty(), qPrintable(m));
        const QImage canvas = session_->CanvasShot();
        QVERIFY2(session_->CutOff(), qPrintable(session_->error()));
        session_->LetGo();
        RestoreInANewRun(canvas);
    }

    void aDrawingWhoseWindowWasDestroyedComesBack()
    {
        QVERIFY2(session_->Choose(Map::Square), qPrintable(session_->error()));
        QVERIFY2(session_->Press({Shapes[1].from, Shapes[1].to}) && session_->Release(),
                 qPrintable(session_->error()));
        QString m = session_->WaitForScreen(Shapes[1].drawn);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        const QImage canvas = session_->CanvasShot();
        QVERIFY2(session_->DestroyWindow(CloseTimeoutMs), qPrintable(session_->error()));
        RestoreInANewRun(canvas);
    }

    void aDiscardedDrawingDoesNotComeBack()
    {
        QVERIFY2(session_->Close(CloseTimeoutMs), qPrintable(session_->error()));
        Start();
        QVERIFY2(session_->AnswerDialog("alt+d"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        // The start-up picture, and nothing of the drawing.
        QList<Probe> start = PictureProbes();
        start.append({BlackStroke.path[1], White});
        start.append({RedStroke.path[1], White});
        QString m = session_->WaitForScreen(start);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QVERIFY2(session_->Close(CloseTimeoutMs), qPrintable(session_->error()));
        QCOMPARE(QDir(options_.stateDir + "/daub").entryList({"kept-*"}, QDir::Files), QStringList());
        Start();
        QVERIFY2(session_->WaitForTitle(picturePath_ + " - 640x480"), qPrintable(session_->error()));
        QVERIFY2(session_->NoDialogFor(3000), qPrintable(session_->error()));
    }

    void cleanupTestCase()
    {
        if (session_)
            session_->Stop();
    }

private:
    static constexpr int CloseTimeoutMs = 5'000;

    void Start()
    {
        session_ = std::make_unique<Session>(options_, dir_.path());
        QVERIFY2(session_->Start(picturePath_), qPrintable(session_->error()));
    }

    // Starts the program again, answers its offer with Restore, and waits until the canvas
    // shows what it showed before, to the pixel, under the title it had.
    void RestoreInANewRun(const QImage& canvas)
    {
        Start();
        QVERIFY2(session_->AnswerDialog("Return"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(picturePath_ + " - 640x480"), qPrintable(session_->error()));
        QString diff;
        const bool same = QTest::qWaitFor([&] {
            diff = Differs(session_->CanvasShot(), canvas);
            return diff.isEmpty();
        }, 20'000);
        QVERIFY2(same, qPrintable("the canvas restored differs: " + diff));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        stepsEnded_ = QDateTime::currentDateTime();
    }

    bool CopyNewerThan(const QDateTime& moment) const
    {
        const QFileInfoList copies = QDir(options_.stateDir + "/daub").entryInfoList({"kept-*.bmp"}, QDir::Files);
        return std::any_of(copies.begin(), copies.end(), [&](const QFileInfo& f) {
            return f.lastModified() > moment;
        });
    }

    static QString Differs(const QImage& actual, const QImage& expected)
    {
        if (actual.size() != expected.size())
            return QStringLiteral("a shot of another size");
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                if (actual.pixel(x, y) != expected.pixel(x, y))
                    return QStringLiteral("screen pixel (%1, %2) is %3, was %4")
                        .arg(x).arg(y).arg(actual.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                        .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'));
        return {};
    }

    Session::Options options_;
    QTemporaryDir dir_{QDir::tempPath() + "/daub-kept-XXXXXX"};
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<Session> session_;
    QString picturePath_;
    QDateTime stepsEnded_ = QDateTime::currentDateTime();
};

int main(int argc, char* argv[])
{
    return RunWindowTest<TestKeptWindow>(argc, argv);
}

#include "tst_keptwindow.moc"
