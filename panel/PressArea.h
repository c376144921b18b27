#pragma once

#include <QWidget>

#include <cstdint>

// An image control without a picture: an invisible area that takes presses for what shows
// through it.
class PressArea : public QWidget {
    Q_OBJECT

public:
    explicit PressArea(QWidget* parent = nullptr);

signals:
    void MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    // A press and release of the left button over the area.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
