#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The pictures a window offers the window system as its icon (_NET_WM_ICON), read with xprop;
// nothing, with the reason in `error`, when it offers none.
std::optional<QList<QImage>> WindowIcons(const QString& display, qulonglong window, QString& error);
// The share of a picture's pixels that are opaque.
double Covered(const QImage& picture);
