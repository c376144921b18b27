#pragma once

#include "tools/Overlays.h"
#include "view/Runs.h"

#include <QRect>

#include <vector>

// One-pixel outlines traced straight into runs, each pixel the one the surface's rasteriser
// strokes with a one-pixel pen, without listing them row by row first.

// The box (l, t)-(r, b), both corners included, with corners rounded by an ew x eh ellipse, in
// clip.
void TraceRoundedBox(int l, int t, int r, int b, int ew, int eh, const QRect& clip, Runs& out);
// The segment between the pixel centres (x1, y1) and (x2, y2) as the surface draws it on a
// canvas of the pixels in `canvas`, which its walk is cut to, the part in clip.
void TraceSegment(int x1, int y1, int x2, int y2, const QRect& canvas, const QRect& clip, Runs& out);

// The one-pixel outline pixels of each overlay that lie in clip, as one-row rectangles.
std::vector<QRect> OutlineSpans(const ShapeOverlay& shape, const QRect& clip);
std::vector<QRect> OutlineSpans(const LineOverlay& line, const QRect& clip);
// The same pixels as runs in bands, each straight side of a shape in one band; into `out`,
// reusing what it holds. A line is the one drawn on a canvas of the pixels in `canvas`, cut to
// clip, so that a part of it is the part of the whole; a shape's pixels are the same anyway.
void TraceOutline(const ShapeOverlay& shape, const QRect& clip, Runs& out);
void TraceOutline(const LineOverlay& line, const QRect& canvas, const QRect& clip, Runs& out);
void TraceOutline(const ShapeOverlay& shape, const QRect& canvas, const QRect& clip, Runs& out);
Runs OutlineRuns(const ShapeOverlay& shape, const QRect& clip);
Runs OutlineRuns(const LineOverlay& line, const QRect& canvas, const QRect& clip);
Runs OutlineRuns(const LineOverlay& line, const QRect& clip);
