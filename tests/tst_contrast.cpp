/*
 * Renders the form under a light and a dark palette and checks, from the pixels that come out,
 * that pressed buttons, cell frames and focus rings reach ControlContrast against their
 * surroundings. The themed tests set the palette first, then build the form, choose or focus
 * something, and only then grab a widget, because a grab is a still picture. The palette belongs
 * to the whole application, so it is put back after each test. Two tests need no theme: one checks
 * the luminance arithmetic behind the ratios, the other that painted frames leave the picture and
 * the picking of colours alone.
 */
#include "FormFixture.h"
#include "Themes.h"
#include "panel/Contrast.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include <cmath>

namespace {

void AddThemeColumn()
{
    // Rows must give this value first, and the name and type must match QFETCH(bool, dark) in the
    // tests.
    QTest::addColumn<bool>("dark");
}

// What a widget shows, read in its logical pixels at any device pixel ratio.
class Shown {
public:
    // The widget is drawn once, here. Later changes to it do not show, so build this after the
    // state to be probed is set.
    explicit Shown(QWidget& widget) : image_(widget.grab().toImage()), ratio_(image_.devicePixelRatio()) {}
    QColor At(QPoint p) const
    {
        // The image is indexed in device pixels: at a ratio of 2, the logical point (2, 11) is
        // read at (4, 22).
        const QPoint device = (QPointF(p) * ratio_).toPoint();
        return QColor::fromRgb(image_.pixel(device));
    }

private:
    // Must stay declared before ratio_, which is initialised from it.
    QImage image_;
    qreal ratio_;
};

// A left press and release at a pixel; QTest takes (0, 0) for the widget's middle.
void Click(QWidget& widget, QPoint p)
{
    const QPointF local(p), scene(widget.mapTo(widget.window(), p)), global(widget.mapToGlobal(p));
    // The buttons argument is the state after the event, so the press reports the left button held
    // and the release reports none.
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, scene, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

QString Describe(const QColor& a, const QColor& b)
{
    // Two decimals are for reading only: 2.996 prints as 3.00, while the tests compare the
    // unrounded ratio.
    return QStringLiteral("%1 against %2: %3").arg(a.name(), b.name()).arg(ContrastRatio(a, b), 0, 'f', 2);
}

} // namespace

// The states the panel shows stand out from what is around them by the contrast controls need,
// under a light theme and a dark one.
class TestContrast : public QObject {
    Q_OBJECT

    void UseTheme(bool dark) const
    {
        QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    }

private slots:
    // Runs after each data row, failed ones too, so a dark palette never reaches the next test.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    // Luminance is read from a table the compiler works out: it must hold the library's doubles.
    void luminanceAsTheFormulaGivesIt()
    {
        // The sRGB curve has a straight part near black: channel 10 gives 0.0392 and is divided by
        // 12.92, while 11 gives 0.0431 and takes the power.
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        for (int v = 0; v < 256; ++v) {
            // The terms are added in the order red, green, blue. The comparison is exact, and
            // another order could round to a different last bit.
            const double grey = 0.2126 * linear(v) + 0.7152 * linear(v) + 0.0722 * linear(v);
            // Red and blue run in opposite directions, so exchanged weights would show here,
            // though greys cannot reveal them. Green is zero and its term can be left out without
            // changing the sum.
            const double mixed = 0.2126 * linear(v) + 0.0722 * linear(255 - v);
            // Exactly: QCOMPARE would let doubles a little apart pass.
            QVERIFY2(RelativeLuminance(QColor(v, v, v)) == grey, qPrintable(QString::number(v)));
            QVERIFY2(RelativeLuminance(QColor(v, 0, 255 - v)) == mixed, qPrintable(QString::number(v)));
        }
        // White over black is (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    }

    void theChosenToolStandsOut_data()
    {
        AddThemeColumn();
        QTest::addColumn<Tools::Code>("chosen");
        QTest::addColumn<Tools::Code>("other");
        for (const bool dark : {false, true}) {
            const char* theme = dark ? "dark" : "light";
            QTest::addRow("%s, Draw", theme) << dark << Tools::Draw << Tools::Erase;
            QTest::addRow("%s, Oval", theme) << dark << Tools::Oval << Tools::Rounded;
            QTest::addRow("%s, Air brush", theme) << dark << Tools::AirBrush << Tools::Paint;
        }
    }
    void theChosenToolStandsOut()
    {
        QFETCH(bool, dark);
        QFETCH(Tools::Code, chosen);
        QFETCH(Tools::Code, other);
        UseTheme(dark);
        FormFixture f;
        f.Choose(chosen);
        Toolbar& strip = f.toolbar();
        const Shown shown(strip);
        // Inside the frame but clear of the icon, as the window test probes a button.
        const auto face = [&](int index) { return shown.At(strip.Button(index)->pos() + QPoint(2, 11)); };
        const QColor pressed = face(Tools::ButtonOf(chosen)), unpressed = face(Tools::ButtonOf(other));
        // Taken beside the chosen button, at its middle height and one pixel in from the strip's
        // left edge, so it must stay clear of the buttons.
        const QColor panel = shown.At(QPoint(1, strip.Button(Tools::ButtonOf(chosen))->geometry().center().y()));
        QVERIFY2(ContrastRatio(pressed, panel) >= ControlContrast, qPrintable(Describe(pressed, panel)));
        QVERIFY2(ContrastRatio(pressed, unpressed) >= ControlContrast, qPrintable(Describe(pressed, unpressed)));
    }

    void everyCellStandsOutFromThePanel_data()
    {
        AddThemeColumn();
        QTest::addColumn<int>("cell");
        for (const bool dark : {false, true})
            for (int cell = 0; cell < 16; ++cell)
                QTest::addRow("%s, cell %d", dark ? "dark" : "light", cell) << dark << cell;
    }
    void everyCellStandsOutFromThePanel()
    {
        QFETCH(bool, dark);
        QFETCH(int, cell);
        UseTheme(dark);
        FormFixture f;
        QWidget& panel = *f.form->ui().Frame1;
        const Palette& palette = *f.form->ui().Picture2;
        const Shown shown(panel);
        // CellRect is in the palette's coordinates but the grab is of the frame around it. Adding
        // pos() is right only while the palette sits directly in Frame1.
        const QRect r = palette.CellRect(cell).translated(palette.pos());
        const QColor background = shown.At(QPoint(1, r.center().y()));
        // The cell's outer pixels show the frame, its inside its own colour.
        for (const QPoint edge : {QPoint(r.left(), r.center().y()), QPoint(r.center().x(), r.top()),
                                  QPoint(r.right(), r.center().y()), QPoint(r.center().x(), r.bottom())}) {
            const QColor frame = shown.At(edge);
            QVERIFY2(ContrastRatio(frame, background) >= ControlContrast, qPrintable(Describe(frame, background)));
        }
        QCOMPARE(shown.At(r.center()).rgb(), ToQRgb(QBColor(cell)));
        // The pixel diagonally inside the corner already has the cell's colour, which holds the
        // frame to a thickness of one pixel.
        QCOMPARE(shown.At(r.topLeft() + QPoint(1, 1)).rgb(), ToQRgb(QBColor(cell)));
    }

    // The frames are painted over the picture only: every pixel of a cell, its edge included,
    // picks that cell's colour, and the picture is what start-up painted.
    void aPressOnTheFramePicksTheCell()
    {
        FormFixture f(QString(), false);
        Palette& palette = *f.form->ui().Picture2;
        // A deep copy, taken before the test shows the form, so nothing painted later can alter
        // what it is compared with.
        const QImage painted = palette.surface().Image().copy();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        palette.setFocus(Qt::TabFocusReason);
        palette.SetFocusCell(7);
        // Forces a paint with the focus on cell 7, so that the frames have been drawn before the
        // picture is compared at the end.
        palette.grab();
        for (int cell = 0; cell < 16; ++cell) {
            const QRect r = palette.CellRect(cell);
            QList<QPoint> ring;
            for (int x = r.left(); x <= r.right(); ++x)
                ring << QPoint(x, r.top()) << QPoint(x, r.bottom());
            // The corners are already in the list from the rows above, so the sides leave them
            // out. A cell 10 by 8 gives 20 + 12 = 32 points.
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                ring << QPoint(r.left(), y) << QPoint(r.right(), y);
            for (const QPoint p : ring) {
                Click(palette, p);
                QVERIFY2(f.form->ui().Shape1->FillColor() == QBColor(cell),
                         qPrintable(QStringLiteral("cell %1 at %2, %3").arg(cell).arg(p.x()).arg(p.y())));
            }
        }
        QCOMPARE(palette.surface().Image(), painted);
    }

    void focusRingsStandOut_data()
    {
        AddThemeColumn();
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void focusRingsStandOut()
    {
        QFETCH(bool, dark);
        UseTheme(dark);
        FormFixture f;
        // A widget has the keyboard focus only in an active window; without this wait no ring
        // might be drawn.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const Form1::Controls& ui = f.form->ui();

        // A tool's button, chosen or not.
        f.Choose(Tools::Oval);
        for (const int index : {12, 13}) {
            QAbstractButton* button = ui.Toolbar1->Button(index);
            button->setFocus(Qt::TabFocusReason);
            const Shown shown(*ui.Toolbar1);
            const QPoint at = button->pos();
            // The ring is read on the button's outermost left column, the face two pixels further
            // in. The ring has to stand out from both the face and the strip.
            const QColor ring = shown.At(at + QPoint(0, 11)), inside = shown.At(at + QPoint(2, 11));
            const QColor strip = shown.At(QPoint(1, at.y() + 11));
            QVERIFY2(ContrastRatio(ring, strip) >= ControlContrast, qPrintable(Describe(ring, strip)));
            QVERIFY2(ContrastRatio(ring, inside) >= ControlContrast, qPrintable(Describe(ring, inside)));
        }

        // The two press areas, on the panel.
        for (PressArea* area : {ui.Image1, ui.Linewidth}) {
            area->setFocus(Qt::TabFocusReason);
            const Shown shown(*ui.Frame1);
            // The area's last column is width - 1 and the panel begins at width: for a width of
            // 40, the ring is read at 39 and the panel at 40.
            const QColor ring = shown.At(area->pos() + QPoint(area->width() - 1, area->height() / 2));
            const QColor panel = shown.At(area->pos() + QPoint(area->width(), area->height() / 2));
            QVERIFY2(ContrastRatio(ring, panel) >= ControlContrast, qPrintable(Describe(ring, panel)));
        }

        // Each colour of the palette: one of the ring's two tones stands out from it.
        Palette& palette = *ui.Picture2;
        palette.setFocus(Qt::TabFocusReason);
        for (int cell = 0; cell < 16; ++cell) {
            palette.SetFocusCell(cell);
            // Grabbed anew for each cell, since the ring has moved.
            const Shown shown(palette);
            const QRect r = palette.CellRect(cell);
            const QColor colour = ToQColor(QBColor(cell));
            const QColor outer = shown.At(QPoint(r.left(), r.center().y()));
            const QColor inner = shown.At(QPoint(r.left() + 1, r.center().y()));
            // The larger ratio counts, because one tone may come close to some cell's colour. With
            // black and white tones, for instance, the two ratios multiply to 21, so the larger is
            // at least 4.58.
            QVERIFY2(std::max(ContrastRatio(outer, colour), ContrastRatio(inner, colour)) >= ControlContrast,
                     qPrintable(QStringLiteral("cell %1: %2; %3")
                                    .arg(cell)
                                    .arg(Describe(outer, colour), Describe(inner, colour))));
            QCOMPARE(shown.At(r.center()), colour);
        }
    }
};

// The class is defined in a .cpp file, so its moc output has to be included after it for the test
// slots to be found.
QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
