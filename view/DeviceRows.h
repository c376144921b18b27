#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// Where a painter's device pixels are written a row at a time: straight into the image it
// paints on when its pixels can be written so, else into a band of rows that the painter draws
// one to one as it fills. Positions are device pixels from the painted control's corner.
class DeviceRows {
public:
    // The band, kept by the caller from one paint to the next, is used when there is no image.
    DeviceRows(QPainter& painter, QImage& band);

    // The device pixels that can be painted, of those wanted.
    QRect Reach(const QRect& wanted) const { return bits_ ? wanted & reach_ : wanted; }

    // The rows of d come one by one from its top down, each d's width of pixels.
    void Begin(const QRect& d);
    void Put(int y, const QRgb* row);
    void End();

private:
    QRgb* At(int y) const { return bits_ + qsizetype(y + shift_.y()) * stride_ + d_.left() + shift_.x(); }
    void Flush();

    QPainter& painter_;
    QImage& band_;
    qreal ratio_;
    QRgb* bits_ = nullptr;
    qsizetype stride_ = 0;
    QPoint shift_;
    QRect reach_;
    QRect d_;
    bool streamed_ = false;
    int bandTop_ = 0, filled_ = 0;
};
