#pragma once

#include "FormFixture.h"

#include <QObject>
#include <QStringList>

// Every press, move and release the canvas hands to the window, in order, as text:
// "down 1 0 320 240" is a press of button 1 with no modifier at canvas pixel (320, 240).
class CanvasCalls : public QObject {
public:
    explicit CanvasCalls(Canvas& canvas)
    {
        const auto add = [this](const char* kind) {
            return [this, kind](std::int16_t button, std::int16_t shift, float X, float Y) {
                list << QStringLiteral("%1 %2 %3 %4 %5").arg(kind).arg(button).arg(shift).arg(X).arg(Y);
            };
        };
        connect(&canvas, &Canvas::MouseDown, this, add("down"));
        connect(&canvas, &Canvas::MouseMove, this, add("move"));
        connect(&canvas, &Canvas::MouseUp, this, add("up"));
    }
    QStringList list;
};

inline constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// One key pressed and let go, with the modifiers held.
struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
Q_DECLARE_METATYPE(KeyStroke)

// The window active and the keyboard brought to the canvas by Tab, as a user brings it.
inline void FocusCanvas(const FormFixture& f)
{
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // The window starts with the keyboard on the canvas: it comes back round from the palette.
    f.form->ui().Picture2->setFocus(Qt::TabFocusReason);
    f.canvas().setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &f.canvas());
}

inline void Type(const FormFixture& f, const QList<KeyStroke>& keys)
{
    for (const KeyStroke& k : keys)
        QTest::keyClick(&f.canvas(), k.key, k.modifiers);
}

// The same stroke repeated.
inline QList<KeyStroke> Times(int n, KeyStroke k) { return QList<KeyStroke>(n, k); }
