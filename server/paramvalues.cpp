#include "server/paramvalues.h"

#include "server/ParamRounding.h"
#include "server/paramdefs.h"

#include "VRPC/Thunk.h"

#include <cmath>
#include <string>

namespace Kesto {

using VRPC::ParamTree;
using VRPC::read_value;

namespace {

constexpr int32_t kNoId = -1;

int32_t childId(const ParamTree& child)
{
    return read_value<int32_t>(child, VRPC::kKeyId, kNoId);
}

const ParamTree* findParam(const ParamTree& tree, int32_t id)
{
    for (const auto& child : tree) {
        if (childId(child.second) == id)
            return &child.second;
    }
    return nullptr;
}

// The record field of a slider: the reader's float rounded to the nearest integer, halves
// upward.
int32_t sliderField(const ParamTree& tree, int32_t id)
{
    return saturatedInt32(roundHalfUp(getSliderValue(tree, id)));
}

} // namespace

int32_t getIntValue(const ParamTree& tree, int32_t id)
{
    const ParamTree* param = findParam(tree, id);
    if (!param) {
        VRPC::thunkError("getIntValue() -- not found id %d\n", id);
        return 0;
    }
    return int32_t(read_value<uint32_t>(*param, VRPC::kKeyValue, 0u));
}

bool getBoolValue(const ParamTree& tree, int32_t id)
{
    const ParamTree* param = findParam(tree, id);
    if (!param) {
        VRPC::thunkError("getBoolValue() -- not found id %d\n", id);
        return false;
    }
    return read_value<bool>(*param, VRPC::kKeyValue, false);
}

float getSliderValue(const ParamTree& tree, int32_t id)
{
    const ParamTree* param = findParam(tree, id);
    if (!param) {
        VRPC::thunkError("getSliderValue() failed for id %d\n", id);
        return 0.0f;
    }
    const ParamRange r = paramRange(id);
    // Nothing to map onto: the scaling below would divide zero by zero.
    if (r.intMax == r.intMin)
        return r.floatMin;

    const std::optional<float> value = read_value<float>(*param, VRPC::kKeyValue);
    // The reader refuses what does not convert to a finite float ("nan", "inf", "1e40").
    const float f = value ? *value : float(mapToIntRange(r, r.def));
    return r.floatMin
        + (r.floatMax - r.floatMin) * ((std::trunc(f) - r.intMin) / float(r.intMax - r.intMin));
}

ParamTree& paramNode(ParamTree& tree, int32_t id)
{
    for (auto& child : tree) {
        if (childId(child.second) == id)
            return child.second;
    }
    ParamTree& node = tree.push_back(ParamTree::value_type(VRPC::kParamNode, ParamTree()))->second;
    VRPC::write_value(node, VRPC::kKeyId, id);
    return node;
}

void setBoolParam(ParamTree& tree, int32_t id, bool value)
{
    ParamTree& node = paramNode(tree, id);
    VRPC::write_value(node, VRPC::kKeyValue, value);
    VRPC::write_value(node, VRPC::kKeyForce, true);
}

void setIntParam(ParamTree& tree, int32_t id, int32_t value)
{
    ParamTree& node = paramNode(tree, id);
    VRPC::write_value(node, VRPC::kKeyValue, value);
    VRPC::write_value(node, VRPC::kKeyForce, true);
}

void readParams(FilterParams& params, const ParamTree& tree)
{
    params.useInverting = getBoolValue(tree, 3);
    params.sharpSigma = sliderField(tree, 4);
    params.sharpAmount = sliderField(tree, 5);
    params.sharpSaturation = sliderField(tree, 6);
    params.darkLevel = sliderField(tree, 7);
    params.fractalRadius = sliderField(tree, 8);
    params.fineDetail = sliderField(tree, 9);
    params.addUseInverting = getBoolValue(tree, 12);
    params.addSharpSigma = sliderField(tree, 13);
    params.addSharpAmount = sliderField(tree, 14);
    params.addDarkLevel = sliderField(tree, 15);
    params.addFractalRadius = sliderField(tree, 16);
    params.addFineDetail = sliderField(tree, 17);
    params.brightness = sliderField(tree, 20);
    params.contrast = sliderField(tree, 21);
    params.saturation = sliderField(tree, 22);
    params.colorize = getBoolValue(tree, 25);
    params.colorizeAmount = sliderField(tree, 26);
    params.colorizeColor = colorFromParamValue(getIntValue(tree, 27));
    params.hueShiftLight = sliderField(tree, 30);
    params.hueShiftDark = sliderField(tree, 31);
    params.hueShiftTotal = sliderField(tree, 32);
    params.noiseAmount = sliderField(tree, 35);
    params.noiseSmooth = sliderField(tree, 36);
    params.noiseAngle =
        saturatedInt32(roundHalfUp(getSliderValue(tree, 37)) + kNoiseAngleOffset);
    params.deformRefraction = sliderField(tree, 40);
    params.deformWavelen = sliderField(tree, 41);
    params.deformSeed = sliderField(tree, 42);
}

bool sameParams(const FilterParams& a, const FilterParams& b)
{
    if (a.useInverting != b.useInverting || a.sharpSigma != b.sharpSigma
        || a.sharpAmount != b.sharpAmount || a.sharpSaturation != b.sharpSaturation
        || a.darkLevel != b.darkLevel || a.fractalRadius != b.fractalRadius
        || a.fineDetail != b.fineDetail || a.addUseInverting != b.addUseInverting
        || a.addSharpSigma != b.addSharpSigma || a.addSharpAmount != b.addSharpAmount
        || a.addDarkLevel != b.addDarkLevel || a.addFractalRadius != b.addFractalRadius
        || a.addFineDetail != b.addFineDetail || a.brightness != b.brightness
        || a.contrast != b.contrast || a.saturation != b.saturation)
        return false;

    if (a.colorize != b.colorize)
        return false;
    if (a.colorize
        && (a.colorizeAmount != b.colorizeAmount || a.colorizeColor != b.colorizeColor))
        return false;

    if (a.hueShiftLight != b.hueShiftLight || a.hueShiftDark != b.hueShiftDark
        || a.hueShiftTotal != b.hueShiftTotal)
        return false;

    if (a.noiseAmount != b.noiseAmount)
        return false;
    if (a.noiseAmount != 0) {
        if (a.noiseSmooth != b.noiseSmooth)
            return false;
        if (a.noiseSmooth != 0 && a.noiseAngle != b.noiseAngle)
            return false;
    }

    if (a.deformRefraction != b.deformRefraction)
        return false;
    if (a.deformRefraction != 0
        && (a.deformWavelen != b.deformWavelen || a.deformSeed != b.deformSeed))
        return false;
    return true;
}

} // namespace Kesto
