#pragma once

#include <QWidget>

// Line1: the sample of the current line width, a horizontal line between two points of its
// container. It takes no pointer events.
class SampleLine : public QWidget {
    Q_OBJECT

public:
    SampleLine(QPoint from, int toX, QWidget* parent = nullptr);

    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int MaxWidth = 8;
    int length_;
    int borderWidth_ = 1;
};
