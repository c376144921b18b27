#include "panel/icons/PaintedIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <map>
#include <tuple>

namespace {

class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(IconArt art) : art_(std::move(art)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size is in device pixels already. Each picture is kept, as the window system asks for
    // the same ones more than once; a change of theme draws them afresh.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        if (size.isEmpty())
            return {};
        const qint64 theme = QGuiApplication::palette().cacheKey();
        if (theme != theme_) {
            drawn_.clear();
            theme_ = theme;
        }
        const Key key{size.width(), size.height(), int(mode), int(state)};
        if (const auto found = drawn_.find(key); found != drawn_.end())
            return found->second;
        QImage image = art_.prepainted ? art_.prepainted(size) : QImage();
        if (image.isNull()) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            art_.paint(painter, size, mode, state, art_.arg);
        }
        return drawn_[key] = QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = scaledPixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state, ratio);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return art_.sizes; }
    QIconEngine* clone() const override { return new PaintedIconEngine(art_); }
    QString key() const override { return QStringLiteral("DaubPaintedIconEngine"); }

private:
    using Key = std::tuple<int, int, int, int>;
    IconArt art_;
    std::map<Key, QPixmap> drawn_;
    qint64 theme_ = 0;
};

} // namespace

QIcon PaintedIcon(IconArt art)
{
    return QIcon(new PaintedIconEngine(std::move(art))); // the icon owns its engine
}
