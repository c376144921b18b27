#include "app/Form1.h"

#include "core/NativePath.h"
#include "files/PictureLoader.h"
#include "panel/Palette.h"
#include "view/Canvas.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// The 16 cells, two columns by eight rows, from a column and row counter that starts before
// the first cell.
void PaintPalette(Surface& picture2)
{
    int col = -1, row = 0;
    for (int i = 0; i <= 15; ++i) {
        col = col + 1;
        if (col == 2) {
            col = 0;
            row = row + 1;
        }
        const double x = Design::CellWidth * col, y = Design::CellHeight * row;
        picture2.Line(x, y, x + Design::CellWidth, y + Design::CellHeight, QBColor(i),
                      Surface::LineKind::FilledBox);
    }
}

} // namespace

bool Form1::Form_Load(const QString& commandLine)
{
    document_.SetDocName(QString());
    resize(twips_.X(Design::StartWidth), twips_.Y(Design::StartHeight));
    // A hidden window gets its resize event only when shown: lay it out now, so that the
    // picture below meets a canvas of the start-up size.
    Form_Resize();
    generator_.SeedFromTimeOfDay();
    PaintPalette(ui_.Picture2->surface());
    ui_.Picture2->Refresh();
    QCoreApplication::processEvents();

    const Surface& canvas = document_.surface();
    LoadedPicture picture = LoadPicture(commandLine, canvas.BackColor(), canvas.Size());
    if (!picture.ok()) {
        startupMessage_ = QStringLiteral("Could not open %1: %2").arg(DisplayPath(commandLine), picture.error);
        std::fprintf(stderr, "daub: %s\n", qPrintable(startupMessage_));
        return false;
    }
    // No picture named leaves the canvas as start-up made it, blank.
    if (!picture.image.isNull() && !document_.StartWith(std::move(picture.image))) {
        startupMessage_ = QStringLiteral("Could not open %1: there is not enough memory for it")
                              .arg(DisplayPath(commandLine));
        return false;
    }
    ui_.Picture1->Refresh();

    document_.SetDocName(commandLine.isEmpty() ? QStringLiteral("Untitled 1") : commandLine);
    startupMessage_ = picture.notice;
    return true;
}
