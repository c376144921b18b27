#pragma once

#include <QWidget>

#include <cstdint>

// An image control without a picture: an invisible area that takes presses for what shows
// through it. The keyboard reaches it too: it then shows a focus ring, and Space or Enter
// presses it in the middle of what shows through.
class PressArea : public QWidget {
    Q_OBJECT

public:
    explicit PressArea(QWidget* parent = nullptr);

    // A press and release of the left button at KeyPoint().
    void Activate();
    // The middle of the controls that show through, in the area's pixels; its own middle when
    // none do.
    QPoint KeyPoint() const;

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    // A press and release of the left button over the area.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
