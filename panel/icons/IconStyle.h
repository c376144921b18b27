#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>

#include <initializer_list>

class QPainter;

// The few fill colours every tool-strip icon draws from; mid tones, so they sit on light and
// dark themes alike with the outline around them.
namespace IconColour {
inline constexpr QColor Paper{246, 246, 240};
inline constexpr QColor Blue{58, 124, 222};
inline constexpr QColor Yellow{244, 192, 64};
inline constexpr QColor YellowShade{206, 146, 36};
inline constexpr QColor Red{220, 72, 60};
inline constexpr QColor Metal{164, 174, 186};
inline constexpr QColor Wood{188, 124, 68};
} // namespace IconColour

// The look the icons share, on a 16 x 16 grid whatever the size they are drawn at. Axis-aligned
// outlines sit on half units so they fill whole pixels at 16 px and at its multiples.
struct IconStyle {
    static constexpr qreal Weight = 1.0;
    static constexpr qreal Corner = 1.5;

    QColor ink; // the outline, taken from the theme's text colour so it contrasts with the window

    QPen Outline() const;
    // Fills a shape and outlines it.
    void Draw(QPainter& painter, const QPainterPath& shape, const QColor& fill) const;
};

QPainterPath RoundedBox(const QRectF& box, qreal radius = IconStyle::Corner);
// A closed polygon whose corners are rounded like the boxes'.
QPainterPath RoundedPolygon(std::initializer_list<QPointF> corners, qreal radius = IconStyle::Corner);
// The area a round-capped line of the given width covers, so it can be filled and outlined.
QPainterPath ThickLine(const QPainterPath& line, qreal width);
