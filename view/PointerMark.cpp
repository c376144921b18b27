#include "view/PointerMark.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

// A part of the mark: takes no pointer and no keyboard, so the canvas under it gets both.
class Part : public QWidget {
public:
    explicit Part(QWidget* canvas) : QWidget(canvas)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
};

// One side of the frame: the control's edge in black, the pixel inside it in white. Opaque, so
// that the canvas is not repainted under it.
class FrameSide final : public Part {
public:
    explicit FrameSide(QWidget* canvas) : Part(canvas) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // In the control's coordinates, so that the four sides meet as one frame.
        painter.translate(-pos());
        const QRect edge = parentWidget()->rect();
        painter.fillRect(edge, Qt::black);
        painter.fillRect(edge.adjusted(1, 1, -1, -1), Qt::white);
    }
};

// Four arms pointing at the pixel, clear of it and of its neighbours, so that its colour shows.
class Cross final : public Part {
public:
    using Part::Part;
    QRect pixel; // in the cross's own coordinates

protected:
    void paintEvent(QPaintEvent*) override
    {
        constexpr int gap = 3, length = 6;
        const QRect p = pixel;
        const std::array<QRect, 4> arms{
            QRect(QPoint(p.left() - gap - length, p.top()), QPoint(p.left() - gap - 1, p.bottom())),
            QRect(QPoint(p.right() + gap + 1, p.top()), QPoint(p.right() + gap + length, p.bottom())),
            QRect(QPoint(p.left(), p.top() - gap - length), QPoint(p.right(), p.top() - gap - 1)),
            QRect(QPoint(p.left(), p.bottom() + gap + 1), QPoint(p.right(), p.bottom() + gap + length)),
        };
        QPainter painter(this);
        for (const QRect& arm : arms)
            painter.fillRect(arm.adjusted(-1, -1, 1, 1), Qt::white);
        for (const QRect& arm : arms)
            painter.fillRect(arm, Qt::black);
    }
};

} // namespace

PointerMark::PointerMark(QWidget& canvas) : canvas_(canvas) {}

void PointerMark::Make()
{
    if (cross_)
        return;
    for (QWidget*& side : frame_)
        side = new FrameSide(&canvas_); // the canvas owns them
    cross_ = new Cross(&canvas_);
    Place(pixel_);
}

void PointerMark::Show(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shown) {
        Make();
        Fit();
    }
    if (!cross_)
        return;
    for (QWidget* side : frame_)
        side->setVisible(shown);
    cross_->setVisible(shown);
}

void PointerMark::Place(const QRect& pixel)
{
    pixel_ = pixel;
    auto* cross = static_cast<Cross*>(cross_);
    if (!cross)
        return;
    const QRect around = pixel.adjusted(-Reach, -Reach, Reach, Reach);
    const QRect local = pixel.translated(-around.topLeft());
    if (cross->geometry() == around && cross->pixel == local)
        return;
    cross->pixel = local;
    cross->setGeometry(around);
}

void PointerMark::Fit()
{
    if (!cross_)
        return;
    const int w = canvas_.width(), h = canvas_.height(), f = FrameWidth;
    frame_[0]->setGeometry(0, 0, w, f);
    frame_[1]->setGeometry(0, h - f, w, f);
    frame_[2]->setGeometry(0, f, f, h - 2 * f);
    frame_[3]->setGeometry(w - f, f, f, h - 2 * f);
}
