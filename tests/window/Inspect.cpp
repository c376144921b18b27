#include "Inspect.h"

#include <QSet>

#include <deque>
#include <map>

Sampler::Sampler(QImage image, int scale, QPoint origin)
    : image_(std::move(image)), scale_(scale), origin_(origin)
{
}

bool Sampler::Contains(QPoint p) const
{
    return image_.rect().contains(origin_ + p * scale_ + QPoint(scale_ / 2, scale_ / 2));
}

qint64 Sampler::At(QPoint p) const
{
    if (!Contains(p))
        return -1;
    return image_.pixel(origin_ + p * scale_ + QPoint(scale_ / 2, scale_ / 2)) & 0xFFFFFF;
}

bool Sampler::Near(QPoint p, QRgb colour, int reach) const
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (Is(p + QPoint(dx, dy), colour))
                return true;
    return false;
}

QString Describe(QPoint p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }

namespace {

QString Hex(qint64 colour)
{
    return colour < 0 ? QStringLiteral("nothing")
                      : QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0'));
}

} // namespace

QString Mismatch(const Sampler& picture, const QList<Probe>& probes)
{
    for (const Probe& probe : probes)
        if (!picture.Near(probe.at, probe.colour, probe.reach))
            return QStringLiteral("%1 is %2, expected %3%4")
                .arg(Describe(probe.at), Hex(picture.At(probe.at)), Hex(probe.colour & 0xFFFFFF),
                     probe.reach ? QStringLiteral(" within %1 px").arg(probe.reach) : QString());
    return {};
}

QString StrokeMismatch(const Sampler& picture, QPoint start, QRgb colour, const QRect& bounds)
{
    if (!picture.Is(start, colour))
        return QStringLiteral("the stroke does not start at %1").arg(Describe(start));
    // Flood over the 8-connected pixels of the stroke's colour, a little beyond its bounds.
    const QRect window = bounds.adjusted(-4, -4, 4, 4);
    QSet<QPoint> seen{start};
    std::deque<QPoint> todo{start};
    std::map<int, int> perColumn;
    QRect reached(start, start);
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop_front();
        ++perColumn[p.x()];
        reached |= QRect(p, p);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (window.contains(q) && !seen.contains(q) && picture.Is(q, colour)) {
                    seen.insert(q);
                    todo.push_back(q);
                }
            }
    }
    if (reached != bounds)
        return QStringLiteral("the stroke spans %1 to %2, expected %3 to %4")
            .arg(Describe(reached.topLeft()), Describe(reached.bottomRight()),
                 Describe(bounds.topLeft()), Describe(bounds.bottomRight()));
    for (int x = bounds.left(); x <= bounds.right(); ++x)
        if (perColumn[x] != 1)
            return QStringLiteral("the stroke has %1 pixels in column %2, expected one")
                .arg(perColumn[x])
                .arg(x);
    return {};
}

QString BoxMismatch(const Sampler& picture, const QRect& box, QRgb outline, QRgb inside,
                    QRgb outside)
{
    const QRect ring = box.adjusted(-1, -1, 1, 1);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QPoint p(x, y);
            const bool onRing = !box.contains(p);
            const bool onOutline = !onRing && !box.adjusted(1, 1, -1, -1).contains(p);
            const QRgb expected = onRing ? outside : onOutline ? outline : inside;
            if (const QString m = Mismatch(picture, {{p, expected}}); !m.isEmpty())
                return m;
        }
    return {};
}
