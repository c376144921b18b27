#include "panel/ColourChoice.h"

void PalettePick(const Surface& Picture2, Swatch& Shape1, Surface& canvas, CommonDialog& cd,
                 float X, float Y)
{
    Shape1.SetFillColor(Picture2.Point(X, Y));
    canvas.SetForeColor(Shape1.FillColor());
    cd.Color = Shape1.FillColor();
}

void ColourDialog(QWidget* parent, CommonDialog& cd, Swatch& Shape1, Surface& canvas)
{
    cd.Flags = CommonDialog::cdlCCRGBInit | CommonDialog::cdlCCFullOpen;
    if (cd.ShowColor(parent)) {
        Shape1.SetFillColor(cd.Color);
        canvas.SetForeColor(cd.Color);
    }
    cd.Flags = CommonDialog::cdlOFNHideReadOnly;
}
