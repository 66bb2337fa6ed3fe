#pragma once

#include <QColor>

#include <algorithm>
#include <array>
#include <cstdint>

namespace Kesto {

// Every setting of the Vyro effect, as the render server hands it to the imaging core.
// Every record is clamped with clampToRanges before it reaches the effect steps, which
// rely on the ranges and do not check again. A default-constructed record is the look of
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
    // form too, so their filler clamps it to -90..90 (a shown angle of -180..0); the host
    // can show -180..180, so the record itself allows -90..270.
    int32_t noiseAngle = -45;                   // 37 kANG  -90..270

    // Deformation.
    int32_t deformRefraction = 0;               // 40 kADR  0..100
    int32_t deformWavelen = 15;                 // 41 kADW  5..100
    int32_t deformSeed = 0;                     // 42 kADS  0..9999
};

// The range of one integer field of FilterParams. The flags and the colour have none.
struct FilterParamRange
{
    int32_t FilterParams::*field;
    int32_t lo;
    int32_t hi;
};

// Every integer field of FilterParams, in the record's order, with its range. This is the
// one place that holds the ranges.
inline constexpr std::array<FilterParamRange, 24> kFilterParamRanges = {{
    {&FilterParams::sharpSigma, 1, 100},
    {&FilterParams::sharpAmount, 0, 100},
    {&FilterParams::sharpSaturation, 0, 100},
    {&FilterParams::darkLevel, 0, 100},
    {&FilterParams::fractalRadius, 2, 25},
    {&FilterParams::fineDetail, 0, 100},
    {&FilterParams::addSharpSigma, 1, 100},
    {&FilterParams::addSharpAmount, 0, 100},
    {&FilterParams::addDarkLevel, 0, 100},
    {&FilterParams::addFractalRadius, 2, 25},
    {&FilterParams::addFineDetail, 0, 100},
    {&FilterParams::brightness, -100, 100},
    {&FilterParams::contrast, -100, 100},
    {&FilterParams::saturation, -100, 100},
    {&FilterParams::colorizeAmount, 1, 100},
    {&FilterParams::hueShiftLight, -180, 180},
    {&FilterParams::hueShiftDark, -180, 180},
    {&FilterParams::hueShiftTotal, -180, 180},
    {&FilterParams::noiseAmount, 0, 100},
    {&FilterParams::noiseSmooth, 0, 100},
    {&FilterParams::noiseAngle, -90, 270},
    {&FilterParams::deformRefraction, 0, 100},
    {&FilterParams::deformWavelen, 5, 100},
    {&FilterParams::deformSeed, 0, 9999},
}};

// Brings every integer field into its range; the flags and the colour are left alone.
// Out-of-range values reach the record from host parameters, from parameters missing in a
// request (read as 0) and from preset files; the steps divide by some fields and size
// blurs by others, so no record may reach them unclamped. Idempotent.
inline void clampToRanges(FilterParams &params)
{
    for (const FilterParamRange &range : kFilterParamRanges)
        params.*range.field = std::clamp(params.*range.field, range.lo, range.hi);
}

} // namespace Kesto
