#pragma once

// Values trees as the plug-in sends them, for records of the effect.

#include "VRPC/ParamTree.h"
#include "imaging/effect/FilterParams.h"
#include "server/paramvalues.h"
#include "server/presets/presets.h"

#include <cstdint>

namespace Kesto::ServerTest {

// Every parameter of the record in its shown form, and the Preset parameter's value.
inline VRPC::ParamTree valuesOf(const FilterParams &p, int32_t presetValue)
{
    VRPC::ParamTree tree;
    auto put = [&tree](int32_t id, auto value) {
        VRPC::ParamTree node;
        VRPC::write_value(node, VRPC::kKeyId, id);
        VRPC::write_value(node, VRPC::kKeyValue, value);
        tree.push_back({VRPC::kParamNode, node});
    };
    put(1, presetValue);
    put(3, p.useInverting);
    put(4, p.sharpSigma);
    put(5, p.sharpAmount);
    put(6, p.sharpSaturation);
    put(7, p.darkLevel);
    put(8, p.fractalRadius);
    put(9, p.fineDetail);
    put(12, p.addUseInverting);
    put(13, p.addSharpSigma);
    put(14, p.addSharpAmount);
    put(15, p.addDarkLevel);
    put(16, p.addFractalRadius);
    put(17, p.addFineDetail);
    put(20, p.brightness);
    put(21, p.contrast);
    put(22, p.saturation);
    put(25, p.colorize);
    put(26, p.colorizeAmount);
    put(27, colorToParamValue(p.colorizeColor));
    put(30, p.hueShiftLight);
    put(31, p.hueShiftDark);
    put(32, p.hueShiftTotal);
    put(35, p.noiseAmount);
    put(36, p.noiseSmooth);
    put(37, storedAngleToParamValue(p.noiseAngle));
    put(40, p.deformRefraction);
    put(41, p.deformWavelen);
    put(42, p.deformSeed);
    return tree;
}

inline FilterParams presetRecord(size_t index)
{
    return presetToParams(builtinPresets().at(index));
}

// A record that no built-in preset holds.
inline FilterParams customRecord()
{
    FilterParams p = presetRecord(0);
    p.sharpSigma = 77;
    p.darkLevel = 3;
    p.brightness = -61;
    return p;
}

} // namespace Kesto::ServerTest
