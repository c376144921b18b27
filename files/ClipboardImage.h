#pragma once

#include <QImage>
#include <QMimeData>

#include <memory>

// The canvas as the clipboard offers it: its pixels copied once, when it is copied, and
// encoded only when a program asks for them, as a PNG or a Windows bitmap; Qt programs of this
// process take the pixels themselves.
class ClipboardImage final : public QMimeData {
    Q_OBJECT

public:
    // The top-left `size` pixels of the canvas's buffer. The pixels of `previous`, an image
    // about to leave the clipboard, are written over when no one else holds them and they are
    // of that size, so that a copy after a copy takes no fresh memory. Null when there is no
    // memory for the copy; then `previous` is as it was.
    static std::unique_ptr<ClipboardImage> Copy(const QImage& buffer, QSize size,
                                                ClipboardImage* previous = nullptr);

    const QImage& Pixels() const { return pixels_; }
    QStringList formats() const override;

    // How a PNG is encoded for the clipboard: zlib's quickest level, since the window waits
    // while another program takes it.
    static constexpr int PngQuality = 80;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    explicit ClipboardImage(QImage pixels) : pixels_(std::move(pixels)) {}

    QImage pixels_;
};
