#include "panel/Palette.h"

#include "panel/Accessible.h"
#include "panel/Contrast.h"
#include "panel/PaletteCells.h"
#include "panel/Shape.h"
#include "view/Pointer.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

Palette::Palette(double twipsPerPixel, QWidget* parent)
    : QWidget(parent), surface_(QSize(1, 1), FromQColor(palette().color(QPalette::Window)),
                                twipsPerPixel)
{
    setObjectName("Picture2");
    setAccessibleName("Palette");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void Palette::SetHeight(int pixels)
{
    // The panel cuts the palette off at its lower edge: no rows are kept for what never shows.
    const QWidget* panel = parentWidget();
    const int rows = std::max(pixels, 1);
    surface_.Resize(QSize(width(), panel ? std::clamp(panel->height() - y(), 1, rows) : rows));
    resize(width(), pixels);
    Refresh();
}

void Palette::Refresh()
{
    if (const QRect dirty = surface_.TakeDirty(); !dirty.isEmpty())
        update(dirty);
}

QRect Palette::CellRect(int cell) const
{
    // The panel cuts off the palette's last column of pixels: what is left shows the cell.
    QRect shown = rect();
    if (const QWidget* container = parentWidget())
        shown &= container->rect().translated(-pos());
    return PaletteCells::Pixels(cell, surface_.Scale(), surface_.Size()) & shown;
}

void Palette::SetFocusCell(int cell)
{
    if (cell < 0 || cell >= PaletteCells::Count || cell == focusCell_)
        return;
    update(CellRect(focusCell_));
    focusCell_ = cell;
    update(CellRect(focusCell_));
    if (hasFocus())
        AnnounceFocus(this, focusCell_);
}

void Palette::PressCell(int cell) { PressCell(cell, 0); }

void Palette::PressCell(int cell, std::int16_t shift)
{
    const QPointF at = PaletteCells::Centre(cell);
    emit MouseDown(1, shift, float(at.x()), float(at.y()));
}

void Palette::FollowSwatch(Shape* swatch)
{
    swatch_ = swatch;
    connect(swatch, &Shape::FillColorChanged, this, &Palette::ChoiceChanged);
}

int Palette::ChosenCell() const { return swatch_ ? PaletteCells::OfColour(swatch_->FillColor()) : -1; }

void Palette::ChoiceChanged(Colour before, Colour after)
{
    const int was = PaletteCells::OfColour(before), now = PaletteCells::OfColour(after);
    if (was != now) {
        AnnounceSelection(this, was, false);
        AnnounceSelection(this, now, true);
    }
}

namespace {

// The one-pixel frame just inside a rectangle. At one device pixel a pixel it is four fills,
// where an outline is a path to stroke; at other scales the stroker places the pen across device
// pixels as no fill would.
void FillFrame(QPainter& painter, const QRect& r, const QColor& colour)
{
    if (painter.device()->devicePixelRatioF() != 1.0) {
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    if (r.height() > 1)
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    if (r.height() > 2) {
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
        if (r.width() > 1)
            painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
    }
}

} // namespace

void Palette::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.drawImage(r, surface_.Buffer(), r);
    // Frames go over the shown picture only: a press on one still finds its cell's colour.
    const StateColours colours = StateColours::For(palette());
    for (int cell = 0; cell < PaletteCells::Count; ++cell)
        if (const QRect r = CellRect(cell); !r.isEmpty())
            FillFrame(painter, r, colours.frame);
    if (hasFocus()) {
        // Two rings, dark and light, show on every colour of the palette.
        const QRect r = CellRect(focusCell_);
        painter.setPen(colours.focus);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(ContrastRatio(colours.focus, Qt::black) > ContrastRatio(colours.focus, Qt::white)
                           ? Qt::black
                           : Qt::white);
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void Palette::mousePressEvent(QMouseEvent* event)
{
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0)
        return QWidget::mousePressEvent(event);
    const QPointF pixel = PixelCoordinates(PointerPosition(*event), devicePixelRatioF());
    const QPointF p = pixel * surface_.Scale();
    // The keyboard carries on from the cell last pressed.
    SetFocusCell(PaletteCells::AtPixel(pixel.toPoint(), surface_.Scale(), surface_.Size()));
    emit MouseDown(button, ShiftCode(event->modifiers()), float(p.x()), float(p.y()));
}

void Palette::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        SetFocusCell(PaletteCells::Moved(focusCell_, event->key()));
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            PressCell(focusCell_, ShiftCode(event->modifiers()));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Palette::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update(CellRect(focusCell_));
    AnnounceFocusSoon(this, focusCell_);
}

void Palette::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update(CellRect(focusCell_));
}
