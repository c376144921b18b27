#include "Fixtures.h"
#include "FormFixture.h"
#include "panel/SampleLine.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

// The air brush's numbers from a fixed seed, so that a failing run can be played again.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
    float Next() override { return float(engine_() >> 8) / 16777216.0f; }

private:
    std::mt19937 engine_;
};

using Limits = std::numeric_limits<float>;

// Values where conversions to pixels and 16-bit anchors change behaviour or break.
const std::array Edges{0.0f, -0.0f, Limits::denorm_min(), -Limits::denorm_min(), Limits::min(),
                       -Limits::min(), Limits::max(), Limits::lowest(), Limits::infinity(),
                       -Limits::infinity(), Limits::quiet_NaN(), -Limits::quiet_NaN(),
                       Limits::signaling_NaN(), 32767.5f, -32768.5f, 32767.499f, -32768.499f,
                       32768.0f, -32769.0f, 65535.5f, 0.5f, -0.5f, 1.5f, 2.5f, -1.0f, 639.0f,
                       639.5f, 640.0f, 479.0f, 479.5f, 480.0f, 16777216.0f, 2147483648.0f,
                       -2147483648.0f, 1e-30f, 1e30f};

enum Kind {
    CanvasDown, CanvasMove, CanvasUp, QtDown, QtMove, QtUp, ToolClick, QtToolClick, PenWidth,
    PalettePress, ColourClick, LinePress, KindCount
};
const char* const KindNames[KindCount] = {
    "canvas MouseDown", "canvas MouseMove", "canvas MouseUp", "canvas press (Qt event)",
    "canvas move (Qt event)", "canvas release (Qt event)", "tool-strip ButtonClick",
    "tool-strip click (Qt event)", "pt_Click", "palette MouseDown", "colour dialog",
    "line-width press"};

struct Event {
    Kind kind = CanvasDown;
    int index = 0; // tool-strip index, pen width, or the buttons held by a Qt event
    std::int16_t button = 0, shift = 0;
    float X = 0, Y = 0;
    QString Describe() const
    {
        return QStringLiteral("%1 index=%2 button=%3 shift=%4 X=%5 Y=%6")
            .arg(KindNames[kind])
            .arg(index)
            .arg(button)
            .arg(shift)
            .arg(double(X), 0, 'g', 9)
            .arg(double(Y), 0, 'g', 9);
    }
};

class Storm {
public:
    explicit Storm(std::uint32_t seed) : rng_(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double Real(double lo, double hi)
    {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // A coordinate: mostly near the area [lo, hi], often far outside it or at an edge value.
    float Coordinate(float lo, float hi)
    {
        switch (Int(0, 9)) {
        case 0: case 1: case 2: case 3:
            return float(Real(lo - 20, hi + 20));
        case 4: case 5:
            return float(Real(-1e6, 1e6));
        case 6: case 7:
            return Edges[std::size_t(Int(0, int(Edges.size()) - 1))];
        case 8:
            return float((Chance(0.5) ? 32767.5 : -32768.5) + Real(-2, 2));
        default:
            return float((Chance(0.5) ? 1 : -1) * std::pow(10.0, Real(0, 38)));
        }
    }
    // Finite, as a window system delivers them.
    double Position(double lo, double hi)
    {
        const float c = Coordinate(float(lo), float(hi));
        return std::isfinite(c) ? c : Real(lo, hi);
    }
    Kind NextKind()
    {
        static std::discrete_distribution<int> pick{14, 45, 12, 3, 8, 3, 6, 1, 3, 3, 2, 0.01};
        return Kind(pick(rng_));
    }

private:
    std::mt19937 rng_;
};

Qt::MouseButton QtButton(int code)
{
    return code == 1 ? Qt::LeftButton : code == 2 ? Qt::RightButton : code == 4 ? Qt::MiddleButton
                                                                              : Qt::NoButton;
}

Qt::MouseButtons QtButtons(int set)
{
    return Qt::MouseButtons::fromInt((set & 1 ? Qt::LeftButton : 0)
                                     | (set & 2 ? Qt::RightButton : 0)
                                     | (set & 4 ? Qt::MiddleButton : 0));
}

Qt::KeyboardModifiers QtModifiers(int set)
{
    return Qt::KeyboardModifiers::fromInt((set & 1 ? Qt::ShiftModifier : 0)
                                          | (set & 2 ? Qt::ControlModifier : 0)
                                          | (set & 4 ? Qt::AltModifier : 0));
}

} // namespace

class TestStorm : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The invariants that hold after every event; empty when they do.
    static QString Broken(const FormFixture& f, int penWidth)
    {
        const Form1::Controls& ui = f.form->ui();
        const Surface& canvas = f.surface();
        if (ui.Shape1->FillColor() != canvas.ForeColor())
            return QStringLiteral("swatch %1, drawing colour %2")
                .arg(ui.Shape1->FillColor(), 6, 16)
                .arg(canvas.ForeColor(), 6, 16);
        if (canvas.DrawWidth() != penWidth || ui.Line1->BorderWidth() != penWidth)
            return QStringLiteral("DrawWidth %1, line sample %2, set to %3")
                .arg(canvas.DrawWidth())
                .arg(ui.Line1->BorderWidth())
                .arg(penWidth);
        QList<int> pressed;
        for (int i = 1; i <= Toolbar::ButtonCount; ++i)
            if (f.toolbar().Value(i) == 1)
                pressed << i;
        const int tool = f.state().tool;
        QList<int> expected;
        for (const Tools::ToolInfo& info : Tools::Table)
            if (info.code == tool)
                expected << info.buttonIndex;
        if (pressed != expected) {
            QStringList shown;
            for (int i : pressed)
                shown << QString::number(i);
            return QStringLiteral("tool %1 with buttons {%2} pressed")
                .arg(tool)
                .arg(shown.join(','));
        }
        if (canvas.Size() != QSize(640, 480) || canvas.Image().size() != QSize(640, 480)
            || ui.Picture1->size() != QSize(640, 480))
            return QStringLiteral("canvas image %1 x %2")
                .arg(canvas.Image().width())
                .arg(canvas.Image().height());
        return {};
    }

    void Play(FormFixture& f, Storm& storm, Event& e)
    {
        Form1& form = *f.form;
        Canvas& canvas = f.canvas();
        switch (e.kind) {
        case CanvasDown: case CanvasMove: case CanvasUp:
            // Now and then a code outside the button sets, which no tool may take for one.
            e.button = std::int16_t(storm.Chance(0.02) ? storm.Int(-32768, 32767)
                                                       : storm.Int(0, 7));
            e.shift = std::int16_t(storm.Int(0, 7));
            e.X = storm.Coordinate(0, 639);
            e.Y = storm.Coordinate(0, 479);
            if (e.kind == CanvasDown)
                form.Picture1_MouseDown(e.button, e.shift, e.X, e.Y);
            else if (e.kind == CanvasMove)
                form.Picture1_MouseMove(e.button, e.shift, e.X, e.Y);
            else
                form.Picture1_MouseUp(e.button, e.shift, e.X, e.Y);
            return;
        case QtDown: case QtMove: case QtUp: {
            const QPointF at(storm.Position(0, 640), storm.Position(0, 480));
            e.X = float(at.x());
            e.Y = float(at.y());
            e.shift = std::int16_t(storm.Int(0, 7));
            e.button = std::int16_t(e.kind == QtMove ? 0 : 1 << storm.Int(0, 2));
            const int held = storm.Int(0, 7);
            e.index = e.kind == QtDown ? held | e.button : e.kind == QtUp ? held & ~e.button : held;
            const QEvent::Type type = e.kind == QtDown ? QEvent::MouseButtonPress
                                      : e.kind == QtUp ? QEvent::MouseButtonRelease
                                                       : QEvent::MouseMove;
            QMouseEvent event(type, at, at, canvas.mapToGlobal(at), QtButton(e.button),
                              QtButtons(e.index), QtModifiers(e.shift));
            QCoreApplication::sendEvent(&canvas, &event);
            return;
        }
        case ToolClick: case QtToolClick:
            e.index = storm.Int(1, 14);
            if ((e.index == 1 || e.index == 2) && storm.Chance(0.05))
                f.dialogs.fileNames.push_back(FileReply(storm, e.index == 1));
            if (e.kind == ToolClick)
                form.Toolbar1_ButtonClick(e.index);
            else if (QAbstractButton* button = f.toolbar().Button(e.index))
                QTest::mouseClick(button, Qt::LeftButton);
            f.dialogs.fileNames.clear();
            return;
        case PenWidth:
            e.index = storm.Int(1, 8);
            form.pt_Click(e.index);
            return;
        case PalettePress:
            e.button = std::int16_t(1 << storm.Int(0, 2));
            e.shift = std::int16_t(storm.Int(0, 7));
            e.X = storm.Coordinate(0, 660);
            e.Y = storm.Coordinate(0, 2400);
            form.Picture2_MouseDown(e.button, e.shift, e.X, e.Y);
            return;
        case ColourClick:
            e.index = storm.Int(0, 3);
            if (e.index == 1)
                f.dialogs.colours.push_back(QColor());
            else if (e.index >= 2)
                f.dialogs.colours.push_back(QColor(storm.Int(0, 255), storm.Int(0, 255),
                                                   storm.Int(0, 255), storm.Int(0, 255)));
            form.Image1_Click();
            f.dialogs.colours.clear();
            return;
        case LinePress:
            e.button = std::int16_t(1 << storm.Int(0, 2));
            e.X = storm.Coordinate(0, 42);
            e.Y = storm.Coordinate(0, 13);
            form.Linewidth_MouseDown(e.button, 0, e.X, e.Y);
            form.ui().mnupt->hide();
            return;
        case KindCount:
            return;
        }
    }

    // A path for the save or open dialog: one that works, or now and then one that cannot.
    QString FileReply(Storm& storm, bool save) const
    {
        const QStringList saves{"storm.bmp", "storm picture \u00e4\u00df.bmp",
                                "no folder/storm.bmp"};
        const QStringList opens{"storm.bmp", "small.gif", "noise.png", "not here.png"};
        const QStringList& names = save ? saves : opens;
        return dir.filePath(names[storm.Int(0, int(names.size()) - 1)]);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0};
        QVERIFY(fixtures::Write(dir.filePath("small.gif"),
                                fixtures::Gif(2, 2, {{0, 1, 2, 3}}, colours, true)));
        QVERIFY(fixtures::Write(dir.filePath("noise.png"),
                                QByteArray("\x89PNG\r\n\x1a\nrubbish", 15)));
    }

    void invariantsHoldThroughoutAStorm()
    {
        constexpr int EventCount = 200000;
        FormFixture f;
        SeededRandom airBrush(7);
        f.form->UseRandomSource(airBrush);
        Storm storm(20240611);
        std::array<int, KindCount> counts{};
        int penWidth = 1;
        qsizetype messages = 0;
        for (int n = 1; n <= EventCount; ++n) {
            Event e;
            e.kind = storm.NextKind();
            Play(f, storm, e);
            ++counts[e.kind];
            if (e.kind == PenWidth)
                penWidth = e.index;
            if (const QString broken = Broken(f, penWidth); !broken.isEmpty())
                QFAIL(qPrintable(QStringLiteral("after event %1 (%2): %3")
                                     .arg(n)
                                     .arg(e.Describe(), broken)));
            if (n % 1000 == 0) {
                QCoreApplication::processEvents(); // paints the overlays wherever they lie now
                messages += f.dialogs.messages.size();
                f.dialogs.messages.clear();
                f.dialogs.fileRequests.clear();
                f.dialogs.colourStarts.clear();
            }
        }
        messages += f.dialogs.messages.size();
        qInfo("%d events played:", EventCount);
        for (int k = 0; k < KindCount; ++k)
            qInfo("  %7d %s", counts[std::size_t(k)], KindNames[k]);
        qInfo("  %7lld messages shown", qlonglong(messages));
    }
};

QTEST_MAIN(TestStorm)
#include "tst_storm.moc"
