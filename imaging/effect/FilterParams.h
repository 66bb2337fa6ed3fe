#pragma once

#include <QColor>

#include <cstdint>

namespace Kesto {

// Every setting of the Vyro effect, as the render server hands it to the imaging core.
// The fillers (parameter values and presets) clamp each field to its range; the effect
// steps rely on that and do not clamp again. A default-constructed record is the look of
// the first built-in preset, which is also where the parameters' defaults come from.
//
// The comment on each field gives the parameter id of its definition, the option code
// under which presets store it, and the range the fillers clamp it to.
struct FilterParams
{
    // Base group: glow pass 1 and the steps around it.
    bool useInverting = false;                  //  3 kAOI
    int32_t sharpSigma = 6;                     //  4 kAOS  1..100
    int32_t sharpAmount = 25;                   //  5 kAOA  0..100
    int32_t sharpSaturation = 20;               //  6 kAOp  0..100
    int32_t darkLevel = 15;                     //  7 kAOL  0..100
    int32_t fractalRadius = 5;                  //  8 kAOR  2..25
    int32_t fineDetail = 10;                    //  9 kAOd  0..100

    // Additional group: glow pass 2. Its sharpen step has no colour boost.
    bool addUseInverting = false;               // 12 kATI
    int32_t addSharpSigma = 20;                 // 13 kATS  1..100
    int32_t addSharpAmount = 25;                // 14 kATA  0..100
    int32_t addDarkLevel = 10;                  // 15 kATL  0..100
    int32_t addFractalRadius = 3;               // 16 kATR  2..25
    int32_t addFineDetail = 15;                 // 17 kATd  0..100

    // Tone and colour.
    int32_t brightness = 0;                     // 20 kABr  -100..100
    int32_t contrast = 0;                       // 21 kACn  -100..100
    int32_t saturation = 0;                     // 22 kASt  -100..100
    int32_t colorizeAmount = 50;                // 26 kACz  1..100
    // Only red, green and blue are read, as numbers in [0, 1]; alpha is ignored.
    QColor colorizeColor = QColor(255, 255, 0); // 27 kACv
    bool colorize = false;                      // 25 kACi
    int32_t hueShiftLight = 0;                  // 30 kAWS  -180..180 degrees
    int32_t hueShiftDark = 0;                   // 31 kABS  -180..180 degrees
    int32_t hueShiftTotal = 0;                  // 32 kASH  -180..180 degrees

    // Grain.
    int32_t noiseAmount = 0;                    // 35 kANA  0..100
    int32_t noiseSmooth = 20;                   // 36 kANS  0..100
    // Rotation in degrees: the Angle parameter's shown value plus 90. Presets store this
    // form too, so their filler clamps it to -90..90 (a shown angle of -180..0).
    int32_t noiseAngle = -45;                   // 37 kANG

    // Deformation.
    int32_t deformRefraction = 0;               // 40 kADR  0..100
    int32_t deformWavelen = 15;                 // 41 kADW  5..100
    int32_t deformSeed = 0;                     // 42 kADS  0..9999
};

} // namespace Kesto
