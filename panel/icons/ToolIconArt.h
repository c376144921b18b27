#pragma once

#include <QImage>

struct IconStyle;
class QPainter;

// The picture of a tool-strip button, painted on the 16 x 16 grid; none for the separators.
using ToolArt = void (*)(QPainter& painter, const IconStyle& style);
ToolArt ToolArtFor(int buttonIndex);
// The picture painted at a size in device pixels, centred in it, on a transparent ground.
QImage RenderToolArt(ToolArt art, QSize size, const IconStyle& style);

// The pictures, one per subject.
namespace Art {
void FloppyDisk(QPainter& painter, const IconStyle& style);
void OpenFolder(QPainter& painter, const IconStyle& style);
void Pencil(QPainter& painter, const IconStyle& style);
void Eraser(QPainter& painter, const IconStyle& style);
void PaintCan(QPainter& painter, const IconStyle& style);
void Eyedropper(QPainter& painter, const IconStyle& style);
void Brush(QPainter& painter, const IconStyle& style);
void SprayCan(QPainter& painter, const IconStyle& style);
void Line(QPainter& painter, const IconStyle& style);
void Rectangle(QPainter& painter, const IconStyle& style);
void Ellipse(QPainter& painter, const IconStyle& style);
void RoundedRectangle(QPainter& painter, const IconStyle& style);
} // namespace Art
