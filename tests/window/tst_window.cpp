#include "Atspi.h"
#include "Closing.h"
#include "Drawing.h"
#include "Session.h"
#include "SessionBus.h"
#include "WindowIcons.h"
#include "WindowMain.h"
#include "XClip.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Drawing;
namespace Map = WindowMap;

// Skips the slot without a session bus, and fails it when the program cannot be found there.
#define SCREEN_READER()                                                                           \
    do {                                                                                          \
        if (!bus_->running())                                                                     \
            QSKIP(qPrintable("no D-Bus session for the screen reader's view: " + bus_->error())); \
        QString why;                                                                              \
        QVERIFY2(StartScreenReader(why), qPrintable(why));                                        \
    } while (false)

// Skips the slot without xclip, which stands for another program using the clipboard.
#define XCLIP()                                                                                   \
    do {                                                                                          \
        if (!XClip::Missing().isEmpty())                                                          \
            QSKIP(qPrintable(XClip::Missing()));                                                  \
        if (!clip_)                                                                               \
            clip_ = std::make_unique<XClip>(options_.display);                                    \
    } while (false)

// The real program on a private X server, driven with real pointer and key input. The slots
// run in order as one session: each step builds on the canvas the ones before it left.
class TestWindow : public QObject {
    Q_OBJECT

public:
    explicit TestWindow(Session::Options options) : options_(std::move(options)) {}

private slots:
    void initTestCase()
    {
        QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString()));
        picturePath_ = dir_.filePath("start.png");
        QVERIFY(Picture().save(picturePath_));
        // Without a session bus only the screen reader's checks are skipped.
        bus_ = std::make_unique<SessionBus>(dir_.path(), options_.display, 10'000);
        if (bus_->running())
            options_.busAddress = bus_->address();
        session_ = std::make_unique<Session>(options_, dir_.path());
        QVERIFY2(session_->Start(picturePath_), qPrintable(session_->error()));
    }

    void opensWithThePicture()
    {
        QVERIFY2(session_->WaitForTitle(picturePath_ + " - 640x480"), qPrintable(session_->error()));
        QCOMPARE(session_->frame().size(), Map::Size * options_.scale);
        const QString m = session_->WaitForScreen(PictureProbes());
        QVERIFY2(m.isEmpty(), qPrintable(m));
        // Its keys work at once, before any click.
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
    }

    void onlyTheLastToolChosenIsPressed()
    {
        QVERIFY2(session_->Choose(Map::Oval), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForPressed(Map::Oval), qPrintable(session_->error()));
        QVERIFY2(session_->Choose(Map::Draw), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForPressed(Map::Draw), qPrintable(session_->error()));
    }

    void drawLeavesAThinBlackStroke()
    {
        QVERIFY2(session_->Stroke(BlackStroke.path, Black), qPrintable(session_->error()));
        const QString m = session_->WaitForScreen([](const Sampler& s) {
            return StrokeMismatch(s, BlackStroke.path.first(), Black, BlackStroke.bounds);
        });
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    void shapesShowARubberBandThenDraw_data()
    {
        QTest::addColumn<int>("shape");
        for (int i = 0; i < int(Shapes.size()); ++i)
            QTest::newRow(Shapes[std::size_t(i)].name) << i;
    }
    void shapesShowARubberBandThenDraw()
    {
        QFETCH(int, shape);
        const ShapeDrag& drag = Shapes[std::size_t(shape)];
        QVERIFY2(session_->Choose(drag.button), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForPressed(drag.button), qPrintable(session_->error()));
        // Held halfway, the band shows the smaller figure...
        QVERIFY2(session_->Press({drag.from, drag.mid}), qPrintable(session_->error()));
        QString m = session_->WaitForScreen({drag.bandOnly});
        QVERIFY2(m.isEmpty(), qPrintable("halfway: " + m));
        // ...which goes when the pointer moves on, and release leaves the whole figure.
        QVERIFY2(session_->MoveHeld(drag.mid, drag.to), qPrintable(session_->error()));
        QVERIFY2(session_->Release(), qPrintable(session_->error()));
        m = session_->WaitForScreen(drag.drawn);
        QVERIFY2(m.isEmpty(), qPrintable("released: " + m));
    }

    void fillFloodsTheClosedSquare()
    {
        QVERIFY2(session_->PickColour(Map::Yellow), qPrintable(session_->error()));
        QString m = session_->WaitForScreen({{Map::Swatch, Yellow}});
        QVERIFY2(m.isEmpty(), qPrintable("swatch: " + m));
        QVERIFY2(session_->Choose(Map::Fill), qPrintable(session_->error()));
        QVERIFY2(session_->ClickCanvas(FillAt), qPrintable(session_->error()));
        m = session_->WaitForScreen([](const Sampler& s) {
            return BoxMismatch(s, SquareBox, Black, Yellow, White);
        });
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    void paletteRedColoursTheNextStroke()
    {
        QVERIFY2(session_->PickColour(Map::BrightRed), qPrintable(session_->error()));
        QString m = session_->WaitForScreen({{Map::Swatch, Red}});
        QVERIFY2(m.isEmpty(), qPrintable("swatch: " + m));
        QVERIFY2(session_->Choose(Map::Draw), qPrintable(session_->error()));
        QVERIFY2(session_->Stroke(RedStroke.path, Red), qPrintable(session_->error()));
        m = session_->WaitForScreen([](const Sampler& s) {
            return StrokeMismatch(s, RedStroke.path.first(), Red, RedStroke.bounds);
        });
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    void saveWritesTheTypedPath()
    {
        QCOMPARE(session_->Title().value_or("?"), picturePath_ + " - 640x480");
        // No extension typed: the bitmap's is added, to the file and to the title.
        savedPath_ = dir_.filePath("drawn") + ".bmp";
        QVERIFY2(session_->SaveAs(dir_.filePath("drawn")), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(savedPath_ + " - 640x480"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        QVERIFY(QFile::exists(savedPath_));
    }

    void savedBitmapHoldsTheDrawing()
    {
        QFile file(savedPath_);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(savedPath_));
        const QByteArray header = file.read(30);
        QVERIFY(header.startsWith("BM"));
        QCOMPARE(int(uchar(header[28]) | uchar(header[29]) << 8), 24); // bits per pixel
        file.close();

        const QImage saved(savedPath_, "bmp");
        QCOMPARE(saved.size(), Map::Canvas);
        const QStringList faults = DrawingFaults(Sampler(saved));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // Another program reads the copied canvas as a PNG, the drawing whole.
    void copyGivesTheDrawingToAnotherProgram()
    {
        XCLIP();
        QVERIFY2(session_->Keys("ctrl+c"), qPrintable(session_->error()));
        std::optional<QStringList> targets;
        QVERIFY2(QTest::qWaitFor([&] { return (targets = clip_->Targets()) && targets->contains("image/png"); },
                                 20'000),
                 qPrintable("the clipboard offers " + targets.value_or(QStringList{clip_->error()}).join(", ")));
        const std::optional<QByteArray> png = clip_->Read("image/png");
        QVERIFY2(png, qPrintable(clip_->error()));
        QVERIFY(png->startsWith("\x89PNG"));
        const QImage copied = QImage::fromData(*png, "png");
        QCOMPARE(copied.size(), Map::Canvas);
        const QStringList faults = DrawingFaults(Sampler(copied));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // A picture another program offers is laid over the top-left, the rest of the drawing and
    // the title kept; Ctrl+Z takes it back.
    void pasteLaysAnotherProgramsPictureOver()
    {
        XCLIP();
        constexpr QRgb Green = 0x00C000;
        const QString title = session_->Title().value_or("?");
        QImage green(100, 80, QImage::Format_RGB32);
        green.fill(Green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(green.save(&buffer, "png"));
        QVERIFY2(clip_->Offer("image/png", png), qPrintable(clip_->error()));
        QVERIFY2(session_->Keys("ctrl+v"), qPrintable(session_->error()));
        // The black stroke runs along row 60 from x 60 to 160: covered up to 99, left beyond.
        const QList<Probe> pasted{{{0, 0}, Green}, {{99, 79}, Green}, {{99, 60}, Green},
                                  {{100, 60}, Black}, {{160, 60}, Black}, {{100, 0}, White}, {{0, 80}, White}};
        QString m = session_->WaitForScreen(pasted);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QCOMPARE(session_->Title().value_or("?"), title);
        clip_->Stop();
        QVERIFY2(session_->Keys("ctrl+z"), qPrintable(session_->error()));
        m = session_->WaitForScreen([](const Sampler& s) {
            const QString picture = Mismatch(s, PictureProbes());
            return picture.isEmpty() ? StrokeMismatch(s, BlackStroke.path.first(), Black, BlackStroke.bounds)
                                     : picture;
        });
        QVERIFY2(m.isEmpty(), qPrintable("undone: " + m));
    }

    // Its own dialog, titled "Export"; a name typed without a suffix becomes a PNG of the
    // drawing, and the window's title stays.
    void exportWritesAPng()
    {
        const QString title = session_->Title().value_or("?");
        QVERIFY2(session_->Keys("ctrl+shift+s"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialog(), qPrintable(session_->error()));
        QCOMPARE(session_->DialogTitle().value_or("?"), QStringLiteral("Export"));
        QVERIFY2(session_->AnswerFileDialog(dir_.filePath("exported")), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        const QString path = dir_.filePath("exported.png");
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(path); }, 20'000), qPrintable(path));
        const QImage exported(path, "png");
        QCOMPARE(exported.size(), Map::Canvas);
        const QStringList faults = DrawingFaults(Sampler(exported));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QCOMPARE(session_->Title().value_or("?"), title);
    }

    void theWindowOffersItsIcon()
    {
        QString error;
        const auto icons = WindowIcons(options_.display, session_->window(), error);
        QVERIFY2(icons, qPrintable(error));
        QList<QSize> sizes;
        for (const QImage& icon : *icons) {
            sizes << icon.size();
            // The picture of the palette board, neither blank nor a filled square.
            const double covered = Covered(icon);
            QVERIFY2(covered > 0.4 && covered < 0.8,
                     qPrintable(QStringLiteral("the %1 px icon covers %2").arg(icon.width()).arg(covered)));
        }
        QList<QSize> expected;
        for (const int side : {16, 24, 32, 48, 64})
            expected << QSize(side, side) * options_.scale;
        QCOMPARE(sizes, expected);
    }

    void everyControlIsNamedForScreenReaders()
    {
        SCREEN_READER();
        const QList<Atspi::Entry> tree = atspi_->Walk(app_);
        qInfo("The tree a screen reader reads:\n%s", qPrintable(Atspi::Describe(tree)));
        const QStringList faults = Atspi::Faults(tree);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        const QList<std::pair<QString, QString>> expected{
            {"canvas", "Canvas"},           {"tool bar", "Tools"},       {"push button", "save"},
            {"radio button", "Oval"},       {"filler", "Side panel"},    {"list", "Palette"},
            {"radio button", "Rounded rectangle"}, {"list item", "Red"}, {"push button", "Colour"},
            {"push button", "Line width"},  {"graphic", "Current colour"}, {"graphic", "Current line width"}};
        for (const auto& [role, name] : expected)
            QVERIFY2(Atspi::Find(tree, role, name),
                     qPrintable(QStringLiteral("no %1 \"%2\"").arg(role, name)));
        const auto isItem = [](const Atspi::Entry& e) { return e.role == "list item"; };
        QCOMPARE(std::count_if(tree.cbegin(), tree.cend(), isItem), 16);
    }

    void aScreenReaderPicksAColour()
    {
        SCREEN_READER();
        const QList<Atspi::Entry> tree = atspi_->Walk(app_);
        const Atspi::Entry* magenta = Atspi::Find(tree, "list item", "Magenta");
        const Atspi::Entry* red = Atspi::Find(tree, "list item", "Red");
        QVERIFY(magenta && red);
        // The colour drawn with is the selected one: red from the palette, then magenta.
        QVERIFY(atspi_->Has(red->node, Atspi::Selected));
        QVERIFY(!atspi_->Has(magenta->node, Atspi::Selected));
        QVERIFY(atspi_->Has(magenta->node, Atspi::Selectable));
        QVERIFY2(atspi_->DoAction(magenta->node, "Press"), qPrintable(atspi_->error()));
        const QString m = session_->WaitForScreen({{Map::Swatch, 0xFF00FF}});
        QVERIFY2(m.isEmpty(), qPrintable("swatch: " + m));
        const Atspi::Entry* swatch = Atspi::Find(tree, "graphic", "Current colour");
        QVERIFY(swatch);
        QCOMPARE(atspi_->Description(swatch->node), QStringLiteral("Magenta"));
        QVERIFY(atspi_->Has(magenta->node, Atspi::Selected));
        QVERIFY(!atspi_->Has(red->node, Atspi::Selected));
        const auto isSelected = [this](const Atspi::Entry& e) {
            return e.role == "list item" && atspi_->Has(e.node, Atspi::Selected);
        };
        QCOMPARE(std::count_if(tree.cbegin(), tree.cend(), isSelected), 1);
    }

    void theKeyboardIsTold()
    {
        SCREEN_READER();
        QVERIFY2(atspi_->ListenForFocus(), qPrintable(atspi_->error()));
        const QList<Atspi::Entry> tree = atspi_->Walk(app_);
        const Atspi::Entry* palette = Atspi::Find(tree, "list", "Palette");
        const Atspi::Entry* red = Atspi::Find(tree, "list item", "Red");
        QVERIFY(palette && red);
        // The keyboard is on the colour pressed last, magenta; one to the left is red.
        QVERIFY2(session_->Activate(), qPrintable(session_->error()));
        QVERIFY2(atspi_->DoAction(palette->node, "SetFocus"), qPrintable(atspi_->error()));
        QVERIFY2(session_->Keys("Left"), qPrintable(session_->error()));
        const bool told = QTest::qWaitFor([&] {
            return !atspi_->Focused().isEmpty() && atspi_->Focused().last() == red->node;
        }, 20'000);
        QVERIFY2(told, qPrintable(QStringLiteral("%1 focus changes told, none of them to Red")
                                      .arg(atspi_->Focused().size())));
        QVERIFY2(session_->Keys("space"), qPrintable(session_->error()));
        const QString m = session_->WaitForScreen({{Map::Swatch, Red}});
        QVERIFY2(m.isEmpty(), qPrintable("swatch: " + m));
    }

    void theWidthMenuIsInTheTreeWhileOpen()
    {
        SCREEN_READER();
        const QList<Atspi::Entry> window = atspi_->Walk(app_);
        const Atspi::Entry* lineWidth = Atspi::Find(window, "push button", "Line width");
        QVERIFY(lineWidth);
        // No width is marked at start; once one is chosen, that one is.
        for (const QString& marked : {QString(), QStringLiteral("1pt")}) {
            QVERIFY2(atspi_->DoAction(lineWidth->node, "Press"), qPrintable(atspi_->error()));
            QList<Atspi::Entry> tree;
            const auto menuShown = [&] {
                tree = atspi_->Walk(app_);
                return Atspi::Find(tree, "popup menu", "Line width") != nullptr;
            };
            QVERIFY2(QTest::qWaitFor(menuShown, 20'000),
                     qPrintable("no width menu in the tree:\n" + Atspi::Describe(tree)));
            const QStringList faults = Atspi::Faults(tree);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            const QList<Atspi::Node> items = atspi_->Children(Atspi::Find(tree, "popup menu", "Line width")->node);
            QCOMPARE(items.size(), 8);
            for (int i = 0; i < 8; ++i) {
                const QString name = QStringLiteral("%1pt").arg(i + 1);
                QCOMPARE(atspi_->Role(items[i]), QStringLiteral("menu item"));
                QCOMPARE(atspi_->Name(items[i]), name);
                QVERIFY2(atspi_->Has(items[i], Atspi::Checked) == (name == marked), qPrintable(name));
            }
            // 1pt, the width the strokes after this one are drawn with; the menu closes.
            QVERIFY2(atspi_->DoAction(items[0], "Press"), qPrintable(atspi_->error()));
            const auto menuGone = [&] {
                tree = atspi_->Walk(app_);
                return !Atspi::Find(tree, "popup menu", "Line width");
            };
            QVERIFY2(QTest::qWaitFor(menuGone, 20'000), "the width menu stays in the tree once closed");
        }
    }

    void loadAnswersAtOnceWhileItsDialogIsUp()
    {
        SCREEN_READER();
        const QList<Atspi::Entry> tree = atspi_->Walk(app_);
        const Atspi::Entry* load = Atspi::Find(tree, "push button", "Load");
        QVERIFY(load);
        // A screen reader that waits for the answer would stall until the dialog closed.
        const bool answered = atspi_->DoAction(load->node, "Press", 1000);
        const QString why = atspi_->error();
        QVERIFY2(session_->WaitForDialog(), qPrintable(session_->error()));
        const QString name = atspi_->Name(load->node); // asked while the dialog is up
        QVERIFY2(session_->CancelDialog(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        QVERIFY2(answered, qPrintable("no answer within a second: " + why));
        QCOMPARE(name, QStringLiteral("Load"));
    }

    void keysChooseTools()
    {
        QVERIFY2(session_->Keys("l"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForPressed(Map::Line), qPrintable(session_->error()));
        QVERIFY2(session_->Keys("d"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForPressed(Map::Draw), qPrintable(session_->error()));
    }

    void undoAndRedoKeysTakeBackAStroke()
    {
        // Still in the red of the palette.
        QVERIFY2(session_->Stroke(UndoneStroke.path, Red), qPrintable(session_->error()));
        const auto drawn = [](const Sampler& s) {
            return StrokeMismatch(s, UndoneStroke.path.first(), Red, UndoneStroke.bounds);
        };
        const auto gone = [](const Sampler& s) {
            QList<Probe> white;
            for (const QPoint p : UndoneStroke.path)
                white.append({p, White});
            return Mismatch(s, white);
        };
        QString m = session_->WaitForScreen(drawn);
        QVERIFY2(m.isEmpty(), qPrintable(m));
        for (const char* redo : {"ctrl+shift+z", "ctrl+y"}) {
            QVERIFY2(session_->Keys("ctrl+z"), qPrintable(session_->error()));
            m = session_->WaitForScreen(gone);
            QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("undone: ") + m));
            QVERIFY2(session_->Keys(redo), qPrintable(session_->error()));
            m = session_->WaitForScreen(drawn);
            QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("redone with %1: %2").arg(redo, m)));
        }
    }

    void openedPictureFillsTheCanvasAndUndoBringsTheDrawingBack()
    {
        const QString title = session_->Title().value_or("?");
        // Larger than the canvas: it shows clipped, to the last pixel.
        QImage big(700, 500, QImage::Format_RGB32);
        big.fill(qRgb(0, 128, 255));
        const QString path = dir_.filePath("big.png");
        QVERIFY(big.save(path));
        QVERIFY2(session_->OpenWithKeys("ctrl+o", path), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(path + " - 640x480"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        // Ctrl+Z goes to the window straight after the dialog, as a user presses it.
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        const QList<Probe> picture{{{0, 0}, 0x0080FF}, {{639, 0}, 0x0080FF}, {{0, 479}, 0x0080FF},
                                   {{639, 479}, 0x0080FF}, {BlackStroke.path.first(), 0x0080FF}};
        QString m = session_->WaitForScreen(picture);
        QVERIFY2(m.isEmpty(), qPrintable(m));

        QVERIFY2(session_->Keys("ctrl+z"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(title), qPrintable(session_->error()));
        m = session_->WaitForScreen([](const Sampler& s) {
            return StrokeMismatch(s, BlackStroke.path.first(), Black, BlackStroke.bounds);
        });
        QVERIFY2(m.isEmpty(), qPrintable(m));
        QVERIFY2(session_->Keys("ctrl+y"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(path + " - 640x480"), qPrintable(session_->error()));
        m = session_->WaitForScreen(picture);
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // A line, a circle and the circle filled, each with the mouse and then with the keyboard
    // alone on the picture opened last: the two come out pixel for pixel alike.
    void theKeyboardAloneDrawsAsTheMouseDoes()
    {
        // The mouse draws from `mouse`, the keyboard the same 280 pixels right.
        const QPoint mouse(60, 100), keys = mouse + QPoint(280, 0);
        const auto times = [](int n, const QString& key) { return QStringList(n, key).join(' '); };
        // From where the mouse last pressed, the keyboard pointer goes as far right.
        const QString across = times(28, "shift+Right");
        const auto fail = [this] { return qPrintable(session_->error()); };

        QVERIFY2(session_->Keys("l"), fail());
        QVERIFY2(session_->WaitForPressed(Map::Line), fail());
        QVERIFY2(session_->Press({mouse}), fail());
        QVERIFY2(session_->MoveHeld(mouse, mouse + QPoint(47, 23)), fail());
        QVERIFY2(session_->Release(), fail());
        QVERIFY2(session_->Keys(across + " space " + times(4, "shift+Right") + ' ' + times(7, "Right") + ' '
                                + times(2, "shift+Down") + ' ' + times(3, "Down") + " space"),
                 fail());

        QVERIFY2(session_->Keys("o"), fail());
        QVERIFY2(session_->WaitForPressed(Map::Oval), fail());
        QVERIFY2(session_->Press({mouse + QPoint(10, 40)}), fail());
        QVERIFY2(session_->MoveHeld(mouse + QPoint(10, 40), mouse + QPoint(90, 120)), fail());
        QVERIFY2(session_->Release("shift"), fail());
        QVERIFY2(session_->Keys(across + " space " + times(8, "shift+Right") + ' ' + times(8, "shift+Down")
                                + " shift+space"),
                 fail());

        // The keyboard fills its circle from the middle, then the mouse its own.
        QVERIFY2(session_->Keys("f"), fail());
        QVERIFY2(session_->WaitForPressed(Map::Fill), fail());
        QVERIFY2(session_->Keys(times(4, "shift+Left") + ' ' + times(4, "shift+Up") + " Return"), fail());
        QVERIFY2(session_->ClickCanvas(mouse + QPoint(50, 80)), fail());

        const QList<Probe> drawn{{keys, Red}, {keys + QPoint(47, 23), Red}, {keys + QPoint(50, 40), Red, 1},
                                 {keys + QPoint(50, 80), Red}, {keys + QPoint(50, 121), 0x0080FF}};
        const QString m = session_->WaitForScreen([&](const Sampler& s) {
            const QString missing = Mismatch(s, drawn);
            if (!missing.isEmpty())
                return "the keyboard's figures: " + missing;
            for (int y = 0; y <= 130; ++y)
                for (int x = 0; x <= 100; ++x)
                    if (s.At(mouse + QPoint(x, y)) != s.At(keys + QPoint(x, y)))
                        return QStringLiteral("the mouse's %1 is %2, the keyboard's %3 is %4")
                            .arg(Describe(mouse + QPoint(x, y))).arg(s.At(mouse + QPoint(x, y)), 6, 16, QChar('0'))
                            .arg(Describe(keys + QPoint(x, y))).arg(s.At(keys + QPoint(x, y)), 6, 16, QChar('0'));
            return QString();
        });
        QVERIFY2(m.isEmpty(), qPrintable(m));
    }

    // The canvas tells a screen reader where the keyboard pointer is, and the colour there.
    void theCanvasTellsWhereTheKeyboardIs()
    {
        SCREEN_READER();
        const QList<Atspi::Entry> tree = atspi_->Walk(app_);
        const Atspi::Entry* canvas = Atspi::Find(tree, "canvas", "Canvas");
        QVERIFY(canvas);
        // From the mouse's last press, in its filled circle, out to the picture's blue.
        QVERIFY2(session_->Keys("Right"), qPrintable(session_->error()));
        QTRY_COMPARE(atspi_->Description(canvas->node), QStringLiteral("x 111, y 180, red"));
        QVERIFY2(session_->Keys("shift+Down shift+Down shift+Down shift+Down shift+Down"),
                 qPrintable(session_->error()));
        QTRY_COMPARE(atspi_->Description(canvas->node), QStringLiteral("x 111, y 230, red 0, green 128, blue 255"));
    }

    // The zoom keys, a stroke drawn zoomed that shows under the pointer's path and is a third
    // of its length on the canvas, saved, and back at 1:1 where it was drawn.
    void zoomKeysAndDrawingZoomed()
    {
        // What the canvas holds before, to tell the stroke from what earlier steps drew.
        const QString name = dir_.filePath("unzoomed.bmp");
        QVERIFY2(session_->SaveAs(name), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(name + " - 640x480"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        const QImage before = QImage(name, "bmp").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(before.size(), Map::Canvas);
        QVERIFY2(session_->Hover({100, 100}), qPrintable(session_->error()));
        QVERIFY2(session_->Keys("ctrl+plus"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(name + " - 640x480 - 200%"), qPrintable(session_->error()));
        QVERIFY2(session_->Keys("ctrl+equal"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(name + " - 640x480 - 300%"), qPrintable(session_->error()));
        if (bus_->running()) {
            QString why;
            QVERIFY2(StartScreenReader(why), qPrintable(why));
            const QList<Atspi::Entry> tree = atspi_->Walk(app_);
            const Atspi::Entry* canvas = Atspi::Find(tree, "canvas", "Canvas");
            QVERIFY(canvas);
            QVERIFY2(atspi_->Description(canvas->node).endsWith(QStringLiteral(", zoom 300%")),
                     qPrintable(atspi_->Description(canvas->node)));
        }
        // Right 120 window pixels, then down 60: 40 and 20 canvas pixels.
        const QList<QPoint> path{{41, 62}, {161, 62}, {161, 122}};
        QVERIFY2(session_->Keys("d"), qPrintable(session_->error()));
        QVERIFY2(session_->Stroke(path, Red), qPrintable(session_->error()));
        QString m = session_->WaitForScreen({{{101, 62}, Red}, {{161, 92}, Red}});
        QVERIFY2(m.isEmpty(), qPrintable("zoomed: " + m));

        const QString saved = dir_.filePath("zoomed.bmp");
        QVERIFY2(session_->SaveAs(saved), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(saved + " - 640x480 - 300%"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForDialogToClose(), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForFocus(), qPrintable(session_->error()));
        const QImage picture = QImage(saved, "bmp").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), Map::Canvas);
        // The stroke is what changed since the picture saved before it, all of it red.
        QRect red;
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != before.pixel(x, y)) {
                    QCOMPARE(picture.pixel(x, y) & 0xFFFFFF, Red);
                    red |= QRect(x, y, 1, 1);
                    ++count;
                }
        QCOMPARE(red.size(), QSize(41, 21));
        QCOMPARE(count, 41 + 20);
        const auto was = [&before](QPoint p) { return before.pixel(p) & 0xFFFFFF; };
        const QList<Probe> drawn{{red.topLeft(), Red},   {red.topRight(), Red},
                                 {red.bottomRight(), Red}, {red.center(), was(red.center())},
                                 {red.bottomLeft(), was(red.bottomLeft())}};
        m = Mismatch(Sampler(picture), drawn);
        QVERIFY2(m.isEmpty(), qPrintable("saved: " + m));

        QVERIFY2(session_->Keys("ctrl+0"), qPrintable(session_->error()));
        QVERIFY2(session_->WaitForTitle(saved + " - 640x480"), qPrintable(session_->error()));
        m = session_->WaitForScreen(drawn);
        QVERIFY2(m.isEmpty(), qPrintable("back at 1:1: " + m));
    }

    // As a window manager's close button and Alt+F4 ask, with a screen reader listening where
    // there is a session bus.
    void aCloseRequestEndsTheProgram()
    {
        QString why;
        QVERIFY2(!bus_->running() || StartScreenReader(why), qPrintable(why));
        // Qt's accessibility bridge holds each key until the registry has heard it (at most
        // 100 ms once its reply is read, later on a loaded machine), and leaks a key still held
        // at the end: the keys above are let through first.
        QTest::qWait(KeysHeldMs);
        QVERIFY2(session_->Close(CloseTimeoutMs), qPrintable(session_->error()));
    }

    // Five fresh starts, each drawn on and then closed: a close ignored now and then shows here.
    void aCloseRequestAfterADrawingEndsTheProgram()
    {
        QString why;
        QVERIFY2(!bus_->running() || StartScreenReader(why), qPrintable(why));
        for (int run = 1; run <= CloseRuns; ++run) {
            Session session(options_, dir_.path());
            QVERIFY2(session.Start(picturePath_), qPrintable(session.error()));
            const QString drawn = DrawBeforeClosing(session);
            QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("run %1, %2").arg(run).arg(drawn)));
            QVERIFY2(session.Close(CloseTimeoutMs),
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(session.error())));
        }
    }

    void cleanup()
    {
        if (session_)
            session_->LetGo();
    }

    void cleanupTestCase()
    {
        if (session_)
            session_->Stop();
    }

private:
    // What of the drawing made so far the picture lacks; empty when it holds it all.
    static QStringList DrawingFaults(const Sampler& s)
    {
        QStringList faults;
        const auto note = [&faults](const QString& what, const QString& mismatch) {
            if (!mismatch.isEmpty())
                faults << what + ": " + mismatch;
        };
        note("start picture", Mismatch(s, PictureProbes()));
        note("black stroke", StrokeMismatch(s, BlackStroke.path.first(), Black, BlackStroke.bounds));
        note("red stroke", StrokeMismatch(s, RedStroke.path.first(), Red, RedStroke.bounds));
        note("filled square", BoxMismatch(s, SquareBox, Black, Yellow, White));
        for (const ShapeDrag& drag : Shapes) {
            QList<Probe> drawn = drag.drawn;
            if (drag.button == Map::Square) // the fill has coloured its inside since
                drawn.removeIf([](const Probe& p) { return p.colour == White; });
            note(drag.name, Mismatch(s, drawn));
        }
        return faults;
    }

    // A close takes a fraction of this; an ignored one never ends.
    static constexpr int CloseTimeoutMs = 5'000;
    static constexpr int CloseRuns = 5;
    static constexpr int KeysHeldMs = 1'500;

    // The program as a screen reader finds it, once there is a session bus; false, with the
    // reason in `why`, when it cannot be found.
    bool StartScreenReader(QString& why)
    {
        if (atspi_)
            return true;
        atspi_ = std::make_unique<Atspi>(bus_->address());
        std::optional<Atspi::Node> app;
        const bool found = atspi_->connected()
                           && QTest::qWaitFor([&] { return (app = atspi_->Application("daub")).has_value(); },
                                              20'000);
        if (!found) {
            why = atspi_->error();
            atspi_.reset();
            return false;
        }
        app_ = *app;
        return true;
    }

    Session::Options options_;
    QTemporaryDir dir_{QDir::tempPath() + "/daub-window-XXXXXX"};
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Atspi> atspi_;
    std::unique_ptr<XClip> clip_;
    Atspi::Node app_;
    QString picturePath_;
    QString savedPath_;
};

int main(int argc, char* argv[])
{
    return RunWindowTest<TestWindow>(argc, argv);
}

#include "tst_window.moc"
