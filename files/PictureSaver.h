#pragma once

#include <QImage>
#include <QString>

// Writes the picture as a 24-bit Windows bitmap. The file at the path is replaced only once the
// new one is complete; on failure it stays as it was and the reason is returned.
QString SavePicture(const QImage& picture, const QString& path);
