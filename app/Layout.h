#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Window geometry is designed in twips, 1/1440 inch; the screen's twips per pixel convert.
struct Twips {
    double perPixelX = 15.0;
    double perPixelY = 15.0;

    static Twips ForDpi(double logicalDpiX, double logicalDpiY)
    {
        return {1440.0 / logicalDpiX, 1440.0 / logicalDpiY};
    }
    int X(double twips) const;
    int Y(double twips) const;
    QRect Rect(int left, int top, int width, int height) const;
};

// Design-time positions and sizes of the window's controls, in twips.
namespace Design {
struct TwipRect {
    int left, top, width, height;
};
inline constexpr int StartWidth = 10410; // outer size set by start-up
inline constexpr int StartHeight = 7200;
inline constexpr int BandWidth = 800; // the band right of the canvas
inline constexpr TwipRect Toolbar1{3990, 0, 735, 2700};
inline constexpr TwipRect Frame1{3990, 2220, 705, 2355};
inline constexpr TwipRect Picture2{60, 810, 660, 15600};
inline constexpr TwipRect Image1{60, 390, 510, 375};
inline constexpr TwipRect Shape1{75, 465, 435, 225};
inline constexpr TwipRect Linewidth{15, 120, 630, 195};
inline constexpr int Line1X1 = 60, Line1X2 = 570, Line1Y = 225;
inline constexpr int CellWidth = 330; // palette cells, in the palette's twips
inline constexpr int CellHeight = 180;
} // namespace Design

// Where layout puts the canvas, the tool strip and the side panel for a window size, and the
// title it shows.
struct FormLayout {
    QSize canvas;  // also the canvas image's size
    QRect toolbar;
    QRect frame;
    int picture2Height = 0;
    QString title;
};

FormLayout LayOut(QSize form, const Twips& twips, const QString& docName);

// The smallest window that keeps a canvas of at least one pixel and the whole side panel.
QSize MinimumFormSize(const Twips& twips);

// The document name, " - ", and the canvas size in pixels; while zoomed, " - " and the level
// in per cent.
QString Title(const QString& docName, QSize canvas, int zoom = 1);
