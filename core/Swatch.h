#pragma once

#include "surface/Colour.h"

// The swatch of the current colour, as the tools see it. It shows plain colours only and
// refuses "no colour".
class Swatch {
public:
    virtual ~Swatch() = default;
    virtual Colour FillColor() const = 0;
    virtual bool SetFillColor(Colour c) = 0;
};
