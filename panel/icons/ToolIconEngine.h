#pragma once

#include <QIconEngine>
#include <QPixmap>

#include <vector>

// Paints a tool-strip picture as vectors at whatever device size is asked for, so it stays sharp
// at any device pixel ratio. Nothing is drawn until the icon is first shown.
class ToolIconEngine final : public QIconEngine {
public:
    explicit ToolIconEngine(int buttonIndex) : buttonIndex_(buttonIndex) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override { return new ToolIconEngine(buttonIndex_); }
    QString key() const override { return QStringLiteral("DaubToolIconEngine"); }

private:
    // A picture painted, kept for the next paint that asks for the same.
    struct Painted {
        QSize size;
        bool disabled;
        QRgb ink;
        QPixmap pixmap;
    };

    int buttonIndex_;
    std::vector<Painted> painted_; // one for each size and state asked for, in the latest theme
};
