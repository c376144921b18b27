#include "app/Form1.h"

#include "panel/Accessible.h"
#include "view/Canvas.h"
#include "view/PointerMark.h"
#include "view/ScrollBar.h"

#include <QApplication>
#include <QCursor>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// What a line of the wheel scrolls, as in Qt's scroll areas, in logical pixels.
constexpr int LineStep = 20;

// How far past the keyboard pointer's pixel the view keeps in sight, where it has room: the
// cross round that pixel reaches as far.
constexpr int FollowMargin = PointerMark::Reach;

// How far to scroll along one axis so that the span [from, to] lies within [0, size), with up
// to `margin` to spare on each side: as little as can be, nothing when it already does.
int ScrollToShow(int from, int to, int size, int margin)
{
    margin = std::clamp((size - (to - from + 1)) / 2, 0, margin);
    if (to + margin >= size)
        return to + margin - (size - 1);
    if (from - margin < 0)
        return from - margin;
    return 0;
}

// Holds back a scroll bar's wheel while a button is held on the canvas: the pointer may wander
// onto the bar mid-stroke, and the view must not move under the stroke.
class WheelGuard final : public QObject {
public:
    WheelGuard(QObject* bar, std::function<bool()> works) : QObject(bar), works_(std::move(works)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Wheel && !works_();
    }

private:
    std::function<bool()> works_;
};

} // namespace

void Form1::CreateScrollBars()
{
    const auto bar = [this](Qt::Orientation orientation, const char* name, const char* spoken) {
        auto* b = new ScrollBar(orientation, this);
        b->setObjectName(name);
        b->setAccessibleName(spoken);
        // The keyboard's way through the window stays the tool strip and the side panel.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSingleStep(LineStep);
        b->hide();
        b->installEventFilter(new WheelGuard(b, [this] { return KeysWork(); }));
        connect(b, &QScrollBar::valueChanged, this, &Form1::ScrollBarMoved);
        return b;
    };
    ui_.HScroll1 = bar(Qt::Horizontal, "HScroll1", "Scroll sideways");
    ui_.VScroll1 = bar(Qt::Vertical, "VScroll1", "Scroll up and down");
}

int Form1::Zoom() const { return int(ui_.Picture1->View().scale); }

void Form1::ZoomKey(int steps)
{
    if (!KeysWork())
        return;
    const Canvas& canvas = *ui_.Picture1;
    const QRect shown = canvas.View().ToWidget(QRect(QPoint(), document_.surface().Size()),
                                               canvas.devicePixelRatioF())
                        & canvas.rect();
    const QPoint pointer = canvas.mapFromGlobal(QCursor::pos());
    const KeyboardPointer& keys = canvas.Keys();
    const QPointF keyboard
        = QRectF(canvas.View().ToWidget(QRect(keys.Position(), QSize(1, 1)), canvas.devicePixelRatioF()))
              .center();
    const QPointF about = keys.Latest() && QRectF(shown).contains(keyboard) ? keyboard
                          : canvas.underMouse() && shown.contains(pointer) ? QPointF(pointer)
                                                                           : QRectF(shown).center();
    ZoomTo(steps == 0 ? 1 : ZoomStep(Zoom(), steps), about);
    if (keys.Latest())
        ShowPixel(keys.Position());
}

void Form1::ZoomTo(int level, QPointF about)
{
    Canvas& canvas = *ui_.Picture1;
    if (level == Zoom())
        return;
    canvas.SetView(ZoomedAbout(canvas.View(), level, about, canvas.devicePixelRatioF()));
    wheelScroll_ = QPointF();
    // Back at 1:1 the canvas follows the window again; zoomed, the view is laid out afresh.
    Form_Resize();
    // The canvas's description tells the level.
    AnnounceDescription(&canvas);
}

void Form1::PlaceView(QSize area, const ViewTransform& view)
{
    Canvas& canvas = *ui_.Picture1;
    QScrollBar& h = *ui_.HScroll1;
    QScrollBar& v = *ui_.VScroll1;
    if (view.scale == 1) {
        h.hide();
        v.hide();
        return;
    }
    const QSize canvasSize = document_.surface().Size();
    const QSize zoomed = ZoomedSize(view, canvasSize);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &v);
    const ScrolledArea fit = FitInArea(area, zoomed, extent);
    const QSize shown = fit.viewport;
    canvas.setGeometry(QRect(QPoint(), shown));
    const ViewTransform held = Held(view, canvasSize, shown);
    // The bars follow the view here; only a move of their own moves it.
    const QSignalBlocker hBlocked(h), vBlocked(v);
    h.setGeometry(0, shown.height(), shown.width(), extent);
    h.setRange(0, std::max(0, zoomed.width() - shown.width()));
    h.setPageStep(shown.width());
    h.setValue(int(-held.origin.x()));
    h.setVisible(fit.horizontal);
    v.setGeometry(shown.width(), 0, extent, shown.height());
    v.setRange(0, std::max(0, zoomed.height() - shown.height()));
    v.setPageStep(shown.height());
    v.setValue(int(-held.origin.y()));
    v.setVisible(fit.vertical);
    canvas.SetView(held);
}

void Form1::ScrollBy(QPoint delta)
{
    // The bars keep their values within the canvas, and move the view.
    ui_.HScroll1->setValue(ui_.HScroll1->value() + delta.x());
    ui_.VScroll1->setValue(ui_.VScroll1->value() + delta.y());
}

void Form1::ShowPixel(QPoint pixel)
{
    const Canvas& canvas = *ui_.Picture1;
    // The view moves by whole logical pixels and the blocks by whole device pixels: a second
    // look mends what rounding left short.
    for (int look = 0; look < 2 && Zoom() != 1; ++look) {
        const QRect block = canvas.View().ToWidget(QRect(pixel, QSize(1, 1)), canvas.devicePixelRatioF());
        const QPoint by(ScrollToShow(block.left(), block.right(), canvas.width(), FollowMargin),
                        ScrollToShow(block.top(), block.bottom(), canvas.height(), FollowMargin));
        if (by.isNull())
            return;
        ScrollBy(by);
    }
}

void Form1::ScrollBarMoved()
{
    Canvas& canvas = *ui_.Picture1;
    if (Zoom() == 1)
        return;
    canvas.SetView({canvas.View().scale, QPointF(-ui_.HScroll1->value(), -ui_.VScroll1->value())});
}

void Form1::Picture1_Wheel(QPoint angleDelta, QPoint pixelDelta, std::int16_t shift, QPointF position)
{
    if (!KeysWork())
        return;
    // Ctrl zooms by whole steps of the wheel, however finely it reports them.
    if (shift & 2) {
        const int steps = wheelZoom_.Add(angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x());
        if (steps != 0)
            ZoomTo(ZoomStep(Zoom(), steps), position);
        return;
    }
    if (Zoom() == 1)
        return;
    // Turned away from the user the wheel scrolls up, or left with Shift.
    QPointF by = !pixelDelta.isNull()
                     ? -QPointF(pixelDelta)
                     : -QPointF(angleDelta) * (QApplication::wheelScrollLines() * LineStep / 120.0);
    if (shift & 1)
        by = QPointF(by.y() != 0 ? by.y() : by.x(), 0);
    wheelScroll_ += by;
    const QPoint whole(int(wheelScroll_.x()), int(wheelScroll_.y()));
    wheelScroll_ -= QPointF(whole);
    if (!whole.isNull())
        ScrollBy(whole);
}
