#pragma once

#include "core/CommonDialog.h"
#include "surface/Surface.h"
#include "core/Swatch.h"

class QWidget;

// A press on the palette: the colour under it becomes the swatch's, the drawing colour and the
// colour dialog's start colour.
void PalettePick(const Surface& Picture2, Swatch& Shape1, Surface& canvas, CommonDialog& cd,
                 float X, float Y);
// The colour dialog, started from cd's colour. A chosen colour becomes the swatch's and the
// drawing colour; Cancel changes nothing.
void ColourDialog(QWidget* parent, CommonDialog& cd, Swatch& Shape1, Surface& canvas);
