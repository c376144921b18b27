#pragma once

#include <QAccessibleWidget>
#include <QString>

class Canvas;

// The canvas as a screen reader knows it: named "Canvas", described by where the keyboard
// pointer is and the colour under it, and the zoom level while zoomed. The pointer's marks
// over it are no part of it.
class CanvasAccessible final : public QAccessibleWidget {
public:
    explicit CanvasAccessible(Canvas* canvas);

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// Lets Qt make the canvas's interface; called before the canvas is made, since an interface
// Qt made without it would be kept for good.
void InstallCanvasAccessible();

// "x 320, y 240, white": the keyboard pointer's pixel and its colour, by its palette name when
// it has one, else by its red, green and blue; while zoomed, then the level: ", zoom 400%".
QString PointerDescription(const Canvas& canvas);
