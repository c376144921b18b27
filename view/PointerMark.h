#pragma once

#include <QRect>

#include <array>

class QWidget;

// What shows that the keyboard is on the canvas: a frame over the control's edge and a cross
// round the keyboard pointer's pixel, each black edged with white so that it shows on any
// picture. They are child widgets over the control: the picture under them is never touched,
// and the canvas's own paint knows nothing of them.
class PointerMark {
public:
    explicit PointerMark(QWidget& canvas);

    void Show(bool shown);
    bool Shown() const { return shown_; }
    // The keyboard pointer's pixel, in the control's pixels; the cross is drawn round it.
    void Place(const QRect& pixel);
    // The control changed its size: the frame follows its edge.
    void Fit();

    // How far the cross reaches past its pixel on each side, in the control's pixels.
    static constexpr int Reach = 10;
    // How wide the frame is, in the control's pixels.
    static constexpr int FrameWidth = 2;

private:
    // Its parts are made when it first shows: most sessions never put the keyboard there.
    void Make();

    QWidget& canvas_;
    std::array<QWidget*, 4> frame_{};
    QWidget* cross_ = nullptr;
    QRect pixel_; // where the cross goes, kept until there is one
    bool shown_ = false;
};
