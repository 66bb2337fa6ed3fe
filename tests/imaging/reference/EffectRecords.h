#pragma once

// Effect records shared by the effect's tests and benchmark.

#include "imaging/effect/FilterParams.h"

namespace Kesto::Reference {

// Every optional step on, both passes inverting and at full strength, deformation and
// grain included; the grain turned by a shown angle of 135 degrees.
inline FilterParams strongRecord()
{
    FilterParams p;
    p.useInverting = true;
    p.addUseInverting = true;
    p.sharpAmount = 100;
    p.addSharpAmount = 100;
    p.darkLevel = 100;
    p.addDarkLevel = 100;
    p.brightness = 25;
    p.contrast = 35;
    p.colorize = true;
    p.colorizeAmount = 40;
    p.colorizeColor = QColor(30, 140, 230);
    p.saturation = 45;
    p.hueShiftLight = 40;
    p.hueShiftDark = -60;
    p.hueShiftTotal = 20;
    p.deformRefraction = 50;
    p.deformWavelen = 20;
    p.deformSeed = 1234;
    p.noiseAmount = 60;
    p.noiseSmooth = 25;
    p.noiseAngle = 225;
    return p;
}

} // namespace Kesto::Reference
