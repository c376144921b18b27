#include "panel/Contrast.h"

#include "panel/LinearLight.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

double Linear(int channel) { return LinearLight[std::size_t(std::clamp(channel, 0, 255))]; }

QColor Mix(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

double Ratio(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// The first colour from `from` towards `to`, in small steps, that stands apart from both.
std::optional<QColor> FirstApart(const QColor& from, const QColor& to, const QColor& a,
                                 const QColor& b, double ratio)
{
    constexpr int Steps = 64;
    // Each step measures one colour against the same two.
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    for (int i = 0; i <= Steps; ++i) {
        const QColor c = Mix(from, to, double(i) / Steps);
        const double lc = RelativeLuminance(c);
        if (Ratio(lc, la) >= ratio && Ratio(lc, lb) >= ratio)
            return c;
    }
    return std::nullopt;
}

} // namespace

double RelativeLuminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    return Ratio(RelativeLuminance(a), RelativeLuminance(b));
}

QColor Contrasting(const QColor& from, const QColor& towards, const QColor& against,
                   const QColor& alsoAgainst, double ratio)
{
    if (const auto c = FirstApart(from, towards, against, alsoAgainst, ratio))
        return *c;
    // Away from the lighter background towards black, from the darker towards white.
    const bool darken = RelativeLuminance(against) > 0.18;
    const QColor end = darken ? QColor(Qt::black) : QColor(Qt::white);
    if (const auto c = FirstApart(towards, end, against, alsoAgainst, ratio))
        return *c;
    const QColor other = darken ? QColor(Qt::white) : QColor(Qt::black);
    return std::min(ContrastRatio(end, against), ContrastRatio(end, alsoAgainst))
                   >= std::min(ContrastRatio(other, against), ContrastRatio(other, alsoAgainst))
               ? end
               : other;
}

StateColours StateColours::For(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor button = palette.color(QPalette::Active, QPalette::Button);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // A little above the bare minimum, so that rounding on screen cannot take it below.
    constexpr double Ratio = ControlContrast + 0.15;
    StateColours colours;
    colours.pressed = Contrasting(highlight, text, window, button, Ratio);
    colours.frame = Contrasting(window, text, window, window, Ratio);
    colours.focus = Contrasting(highlight, text, window, colours.pressed, Ratio);
    return colours;
}
