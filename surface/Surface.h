#pragma once

#include "surface/Colour.h"
#include "surface/Contents.h"
#include "surface/PagedImage.h"
#include "surface/TileMarks.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <span>

// A picture box's drawing surface: a persistent image plus the drawing settings, with the
// graphics operations the tools draw through. It holds no widget; a view shows it and repaints
// the rectangle that TakeDirty() hands over.
//
// Coordinates are in the surface's scale (units per pixel: 1 for pixels, the twips per pixel
// for a surface measured in twips) and name pixel centres; each is rounded to a whole pixel,
// halves to even. Drawing is clipped to Size(); pixels of the image beyond it are kept for
// when the surface grows again. The image grows with room to spare, and in place, so that a
// window growing step by step neither copies it at every step nor into fresh memory.
//
// A new surface is all background, and its image's pixels are laid down only when something
// first reads or draws them, so that a blank canvas costs no memory until then.
//
// A journal, when one is attached, hears of every change of the pixels before it is made.
class Journal;
struct Changes;

class Surface {
public:
    explicit Surface(QSize size, Colour background = White, double scale = 1.0);

    QSize Size() const { return size_; }
    // Keeps the pixels past a new edge; newly uncovered pixels show the background. False, with
    // the surface as it was, when there is no memory for the larger image.
    bool Resize(QSize size);
    // A growth past this many times what the image holds on a side is a jump to a new size,
    // which the image takes as asked; a smaller step gets room on both sides.
    static constexpr double Jump = 1.5;
    // The room a step gets: the image holds this many times the size asked for, per side.
    static constexpr double Room = 1.5;
    Colour BackColor() const { return background_; }
    double Scale() const { return scale_; }

    Colour ForeColor() const { return foreColor_; }
    bool SetForeColor(Colour c);
    std::int16_t DrawWidth() const { return drawWidth_; }
    bool SetDrawWidth(int width); // 1 to 32767
    enum FillStyles : std::int16_t { Solid = 0, Transparent = 1 };
    std::int16_t FillStyle() const { return fillStyle_; }
    bool SetFillStyle(int style);
    Colour FillColor() const { return fillColor_; }
    bool SetFillColor(Colour c);

    // What a line, a box's outline or a dot is drawn with: a colour at a width in pixels. The
    // settings' pen is ForeColor at DrawWidth; a tool may hand another without changing them.
    struct Pen {
        Colour colour;
        int width; // 1 to 32767
    };
    Pen CurrentPen() const { return {foreColor_, drawWidth_}; }

    enum class LineKind { Segment, Box, FilledBox };
    // A segment, a box outline (filled with FillColor when FillStyle is solid) or a box
    // outlined and filled in the one colour; colour defaults to ForeColor.
    bool Line(double x1, double y1, double x2, double y2, std::optional<Colour> colour = {},
              LineKind kind = LineKind::Segment)
    {
        return Line(Pen{colour.value_or(foreColor_), drawWidth_}, x1, y1, x2, y2, kind);
    }
    bool Line(const Pen& pen, double x1, double y1, double x2, double y2,
              LineKind kind = LineKind::Segment);
    bool PSet(double x, double y);
    // Many dots in one pass.
    bool PSet(std::span<const QPointF> points) { return PSet(CurrentPen(), points); }
    bool PSet(const Pen& pen, std::span<const QPointF> points);
    Colour Point(double x, double y) const;
    bool Circle(double cx, double cy, double radius);

    // The device-context calls, in whole pixels, with the pen (ForeColor at DrawWidth) and the
    // brush (FillColor when FillStyle is solid, none when transparent).
    // Fills the area of colour c around (x, y) with the brush. A fill that runs out of memory
    // puts back what it painted when a journal records it, else stops where it got to.
    bool ExtFloodFill(int x, int y, Colour c);
    // The same with a solid brush of the colour given.
    bool ExtFloodFill(int x, int y, Colour c, Colour brush);
    // The whole ellipse in the bounds; the program always passes equal start and end radials.
    bool Arc(int l, int t, int r, int b);
    // The bounds with corners rounded by a w x h ellipse, the interior painted with the brush.
    bool RoundRect(int l, int t, int r, int b, int w, int h);

    // Setting the picture: the image becomes the background with the picture at its top-left,
    // unscaled and clipped to Size(); the pixels kept past the edge go. An RGB32 picture of
    // exactly Size() becomes the image without a copy. False, with the surface as it was, when
    // there is no memory for it.
    bool SetPicture(QImage picture);
    // Paints the picture over the image at its top-left, unscaled and clipped to Size(); the
    // rest of the image stays as it is. False, with the surface as it was, when there is no
    // memory for it or for what the journal keeps of the pixels it covers.
    bool PaintPicture(const QImage& picture);
    // The whole visible persistent image, Size() pixels.
    QImage Image() const;
    // All the pixels, including those kept past the edge.
    const QImage& Buffer() const
    {
        LayDown();
        return image_;
    }
    // Whether no pixel has been read or drawn yet: all show the background, and the image holds
    // nothing yet.
    bool Blank() const { return blank_; }

    // The rectangle drawn since the last call, in pixels.
    QRect TakeDirty();
    // The tiles of the image drawn on, or replaced, since the marks were last cleared: what a
    // copy that follows the image must copy again. A resize marks nothing: a copy of another
    // size copies it all.
    const TileMarks& Changed() const { return changed_; }
    void ClearChanged() { changed_.Clear(); }

    void SetJournal(Journal* journal) { journal_ = journal; }
    Journal* GetJournal() const { return journal_; }
    // Undoes the changes of a step, and turns them into what redoes it; reverted again, they
    // redo it. False, with nothing changed, when there is no memory for it.
    bool Revert(Changes& changes);

private:
    std::optional<int> ToPixel(double v) const;
    enum class Interior { None, Brush, SameColour };
    bool Outline(int l, int t, int r, int b, int ew, int eh, const Pen& pen, Interior interior);
    void Touched(const QRect& r)
    {
        dirty_ |= r;
        changed_.Mark(r);
    }
    bool Grow(QSize size);
    void Uncover(QSize size);
    // Gives a blank surface's pixels the background, before they are first read or drawn.
    void LayDown() const
    {
        if (blank_)
            LayDownBackground();
    }
    void LayDownBackground() const;

    // Laid down by the first reader, which may be a const one: they are then what they showed.
    mutable QImage image_;
    mutable ShownRows shown_;
    mutable bool blank_ = true;
    PagedImage paged_; // the pages a growing window's image grows in
    Journal* journal_ = nullptr;
    QSize size_;
    Colour background_;
    double scale_;
    Colour foreColor_ = Black;
    std::int16_t drawWidth_ = 1;
    std::int16_t fillStyle_ = Transparent;
    Colour fillColor_ = Black;
    QRect dirty_;
    TileMarks changed_;
};
