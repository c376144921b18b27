#pragma once

#include <QScrollBar>

// A scroll bar drawn flat, in a few solid fills. The style's bar lays a gradient over its
// whole length, which along a window's full height costs about what a frame of the canvas does,
// and a wheel's scroll repaints it at every step.
class ScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
