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
    for (const FilterParamRow& row : kFilterParamTable) {
        if (row.flag)
            params.*row.flag = getBoolValue(tree, row.id);
        else if (row.number) // rounded halves upward, then moved into the record's form
            params.*row.number =
                saturatedInt32(roundHalfUp(getSliderValue(tree, row.id)) + row.offset);
        else if (row.colour)
            params.*row.colour = colorFromParamValue(getIntValue(tree, row.id));
    }
}

namespace {

// A parameter is on when it is not 0 (or false); a colour always is.
bool isOn(const FilterParams& p, const FilterParamRow& row)
{
    if (row.flag)
        return p.*row.flag;
    if (row.number)
        return p.*row.number != 0;
    return true;
}

// Whether the parameter changes the picture of p: not while one it depends on is off.
bool hasEffect(const FilterParams& p, const FilterParamRow& row)
{
    for (const FilterParamRow* r = &row; r->dependsOn != 0;) {
        r = filterParamRow(r->dependsOn);
        if (!isOn(p, *r))
            return false;
    }
    return true;
}

bool sameValue(const FilterParams& a, const FilterParams& b, const FilterParamRow& row)
{
    if (row.flag)
        return a.*row.flag == b.*row.flag;
    if (row.number)
        return a.*row.number == b.*row.number;
    if (row.colour)
        return a.*row.colour == b.*row.colour;
    return true;
}

} // namespace

bool sameParams(const FilterParams& a, const FilterParams& b)
{
    // A parameter that differs only counts where it has an effect. Where it has one, every
    // parameter it depends on has one too and so was found equal, whichever record decides.
    for (const FilterParamRow& row : kFilterParamTable) {
        if (hasEffect(a, row) && !sameValue(a, b, row))
            return false;
    }
    return true;
}

} // namespace Kesto
