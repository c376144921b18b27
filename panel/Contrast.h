#pragma once

#include <QColor>

class QPalette;

// Contrast as WCAG 2 measures it: the ratio of two relative luminances, each plus 0.05, from
// 1 (the same) to 21 (black on white).
double RelativeLuminance(const QColor& c);
double ContrastRatio(const QColor& a, const QColor& b);

// The colour nearest `from` on its way to `towards`, then on to black or white, that stands
// at least `ratio` apart from both `against` colours.
QColor Contrasting(const QColor& from, const QColor& towards, const QColor& against,
                   const QColor& alsoAgainst, double ratio);

// Controls must stand 3:1 apart from what is around them.
inline constexpr double ControlContrast = 3.0;

// The colours the panel draws its states in, taken from the theme and pushed only as far as
// needed to reach the control contrast against the window's background.
struct StateColours {
    QColor pressed; // the face of a chosen tool
    QColor frame;   // the thin frame round every palette cell
    QColor focus;   // the ring round whatever has the keyboard focus

    static StateColours For(const QPalette& palette);
};
