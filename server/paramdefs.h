#pragma once

#include "VRPC/ParamTree.h"
#include "server/presets/presetreader.h"

#include <cstdint>
#include <string>

namespace Kesto {

// Bits of a definition's flags. The plug-in reports every change of a supervised parameter
// back to the render server.
enum ParamFlag : int32_t {
    ParamFlag_Disabled = 1,
    ParamFlag_Supervise = 2,
    ParamFlag_Hidden = 4,
    ParamFlag_Force = 8,
};

// The range of one parameter: intMin..intMax is what the user sees, floatMin..floatMax the
// value in the effect record, def the default in record terms. For this effect the float
// limits equal the integer ones; ids without a range give all zeros.
struct ParamRange
{
    int32_t intMin = 0;
    int32_t intMax = 0;
    float floatMin = 0.0f;
    float floatMax = 0.0f;
    float def = 0.0f;
};

// The defaults come from the first built-in preset, taken once on the first call; any thread
// may make that call.
ParamRange paramRange(int32_t id);

// r.intMin + (v - r.floatMin) scaled onto the integer range, rounded half away from zero.
// An empty range gives r.intMin.
int32_t mapToIntRange(const ParamRange& r, float v);

// The display name of an id, translated through the installed translators, as UTF-8; empty
// for the group ends and unknown ids.
std::string paramDisplayName(int32_t id);

// The 44 definitions, with defaults and values from the first preset of presets and the
// preset names as the choices of parameter 1.
VRPC::ParamTree buildParamDefinitions();
VRPC::ParamTree buildParamDefinitions(const XmlTools::PresetList& presets);

// A slider or the angle, named and ranged from the two functions above; value is in record
// terms and is mapped onto the integer range.
void defineSliderParam(VRPC::ParamTree& tree, int32_t id, int32_t flags, float value);
void defineAngleParam(VRPC::ParamTree& tree, int32_t id, int32_t flags, float value);

// Writers of one definition each, appended to tree as a "param" child so that definitions keep
// their order. A null name or text writes the empty string.
void put_param_common(VRPC::ParamTree& node, int32_t id, const char* name, int32_t flags);
void put_angle_param(VRPC::ParamTree& tree, int32_t id, const char* name, int32_t flags,
                     float def, float value);
void put_slider_param(VRPC::ParamTree& tree, int32_t id, const char* name, int32_t def,
                      int32_t value, int32_t min, int32_t max, int32_t flags);
void put_button_param(VRPC::ParamTree& tree, int32_t id, const char* name, const char* caption,
                      int32_t flags);
void put_startgroup_param(VRPC::ParamTree& tree, int32_t id, const char* name);
void put_endgroup_param(VRPC::ParamTree& tree, int32_t id);
void put_checkbox_param(VRPC::ParamTree& tree, int32_t id, const char* name, bool def,
                        bool value, int32_t flags);
void put_color_param(VRPC::ParamTree& tree, int32_t id, const char* name, uint32_t def,
                     uint32_t value, int32_t flags);
void put_combobox_param(VRPC::ParamTree& tree, int32_t id, const char* name, int32_t def,
                        int32_t value, const char* values, int32_t flags);

} // namespace Kesto
