#pragma once

#include "VRPC/ParamTree.h"
#include "imaging/effect/FilterParams.h"

#include <QColor>

#include <cstdint>

namespace Kesto {

// Access by parameter id to the values trees the plug-in sends and to the changes trees the
// render server answers with. A parameter is the first child of the root whose "id" reads as
// that id; a child without a readable "id" counts as id -1. The readers never throw: a
// missing parameter writes an error line to the VRPC trace log and falls back as described.

// "value" as an unsigned 32-bit number taken bit for bit; 0 when missing or no number.
int32_t getIntValue(const VRPC::ParamTree& tree, int32_t id);

// "value" as a bool ("true", "false", "1", "0"); false when missing or unreadable.
bool getBoolValue(const VRPC::ParamTree& tree, int32_t id);

// "value" cut toward zero and mapped from the id's integer range onto its record range; a
// missing or unreadable "value" gives the range default. No such parameter gives 0, and an id
// without a range gives its floatMin.
float getSliderValue(const VRPC::ParamTree& tree, int32_t id);

// The parameter's node, appended as a new "param" with that "id" when there is none.
VRPC::ParamTree& paramNode(VRPC::ParamTree& tree, int32_t id);

// Set "value" and "force" = true on the parameter's node, replacing earlier ones.
void setBoolParam(VRPC::ParamTree& tree, int32_t id, bool value);
void setIntParam(VRPC::ParamTree& tree, int32_t id, int32_t value);

// Overwrites every field that a parameter carries, in id order, each with its reader's
// fallback when the tree lacks it. The fields are not clamped to their ranges: matching
// against presets works on the record as sent, and the render path clamps for the effect.
void readParams(FilterParams& params, const VRPC::ParamTree& tree);

// Whether two records give the same picture: settings of a step that is off (the colour
// without colorize, the grain's shape without grain, the wave without refraction) are not
// compared.
bool sameParams(const FilterParams& a, const FilterParams& b);

// A number's value as the plug-in shows it, from the record's value; only the angle differs.
constexpr int32_t recordToShown(const FilterParamRow& row, int32_t recordValue)
{
    return recordValue - row.offset;
}

// The Angle parameter's value for the record's noiseAngle.
inline int32_t storedAngleToParamValue(int32_t stored)
{
    return recordToShown(*filterParamRow(filterParamId(&FilterParams::noiseAngle)), stored);
}

// The colour parameter's value, 0xAARRGGBB with alpha always opaque.
inline uint32_t colorToParamValue(const QColor& color)
{
    return 0xFF000000u | (uint32_t(color.red()) << 16) | (uint32_t(color.green()) << 8)
        | uint32_t(color.blue());
}

// The opaque colour of a parameter value; its alpha byte is ignored.
inline QColor colorFromParamValue(int32_t value)
{
    const auto bits = uint32_t(value);
    return QColor(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF), 255);
}

} // namespace Kesto
