/*
 * Turns the definitions text from the render server into host parameters. describe_parameters gets
 * the text under the definitions lock, readDefinitions parses it into the shared table params_def,
 * and defineHostParameters walks that table to declare its entries to the host. Later,
 * enable_instance_parameters walks the same table to set the enabled state on a new instance. Both
 * walks name a parameter by its id, so describing has to come before creating instances.
 */
#include "ofx/HostParams.h"

#include "ofx/Actions.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"
#include "ofx/PluginIdentity.h"
#include "ofx/PluginState.h"

#include "VRPC/Thunk.h"

#include <vector>

namespace Kesto::OFX {

namespace {

// Fills only the value member that fits the kind and sets the tag to match. Kinds without a value,
// such as groups and buttons, come back as a default-constructed ParamValue.
ParamValue defaultOf(const VRPC::ParamTree& node, VRPC::ParamKind kind)
{
    using VRPC::read_value;
    ParamValue value;
    switch (kind) {
    case VRPC::Kind_Angle:
    case VRPC::Kind_Slider:
        value.tag = ParamValue::Double;
        value.doubleValue = read_value<double>(node, VRPC::kKeyDef, 0.0);
        break;
    case VRPC::Kind_Checkbox:
        value.tag = ParamValue::Bool;
        value.boolValue = read_value<bool>(node, VRPC::kKeyDef, false);
        break;
    case VRPC::Kind_Combobox: {
        // The text counts choices from 1, the host from 0.
        const std::optional<int> def = read_value<int>(node, VRPC::kKeyDef);
        value.tag = ParamValue::Int;
        // A stored 3 becomes index 2; a missing default becomes -1, which defineHostParameters
        // turns into the first choice.
        value.intValue = def ? *def - 1 : -1;
        break;
    }
    case VRPC::Kind_Color:
        value.tag = ParamValue::Color;
        value.colorValue = read_value<uint32_t>(node, VRPC::kKeyDef, 0u);
        break;
    default: break;
    }
    return value;
}

// Every piece between '|', empty ones included, and the one after the last '|'.
std::vector<std::string> splitChoices(const std::string& values)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto bar = values.find('|', start);
        if (bar == std::string::npos) {
            // Reached even for an empty text, so the result has at least one piece and the
            // caller's last index is never below 0.
            pieces.push_back(values.substr(start));
            return pieces;
        }
        pieces.push_back(values.substr(start, bar - start));
        start = bar + 1;
    }
}

// Takes one byte of a packed color and scales it to 0..1: for 0xFF8000, shift 16 gives 1.0, shift
// 8 gives 128/255, about 0.502, and shift 0 gives 0.
double channel(uint32_t color, int shift)
{
    return double((color >> shift) & 0xFFu) / 255.0;
}

} // namespace

std::string paramNameFromId(int id)
{
    // Definition and later lookup both depend on this exact form, for example P_12 for id 12.
    return "P_" + std::to_string(id);
}

void readDefinitions(std::string_view text, ParamDefs& table)
{
    using VRPC::read_value;
    const VRPC::ParamTree tree = VRPC::deserialize(text);
    for (const auto& child : tree) {
        const VRPC::ParamTree& node = child.second;
        ParamDef def;
        def.name = read_value<std::string>(node, VRPC::kKeyName, "");
        def.id = read_value<int>(node, VRPC::kKeyId, -1);
        def.ofxName = paramNameFromId(def.id);
        def.s_type = VRPC::param_kind_of(node);
        def.supervise = read_value<bool>(node, VRPC::kKeySupervise, false);
        def.disabled = read_value<bool>(node, VRPC::kKeyDisabled, false);
        def.hidden = read_value<bool>(node, VRPC::kKeyHidden, false);
        def.min = read_value<double>(node, VRPC::kKeyMin, 0.0);
        def.max = read_value<double>(node, VRPC::kKeyMax, 100.0);
        def.caption = read_value<std::string>(node, VRPC::kKeyCaption, "");
        def.values = read_value<std::string>(node, VRPC::kKeyValues, "");
        def.def = defaultOf(node, def.s_type);
        // The id is the key, so a repeated id overwrites the earlier entry, and entries lacking an
        // id all land on -1, where the last one wins.
        table[def.id] = std::move(def);
    }
}

// Declares the About button, then walks the table. The iteration order matters, because the
// current group and the may-write flag carry over from one entry to the next.
void defineHostParameters(OfxParamSetHandle paramSet, const ParamDefs& table)
{
    const OfxParameterSuiteV1* params = parameterSuite();
    const OfxPropertySuiteV1* props = propertySuite();
    // The statuses are not checked: a parameter the host refuses simply lacks its
    // properties, and the others are still defined.
    OfxPropertySetHandle set = nullptr;
    params->paramDefine(paramSet, kOfxParamTypePushButton, "about", &set);
    const std::string aboutLabel = std::string("About ") + kProductName;
    props->propSetString(set, kOfxPropLabel, 0, aboutLabel.c_str());
    props->propSetString(set, kOfxPropIcon, 0, "kesto-normal.svg");

    std::string group;
    // Sticky: once a value parameter is defined, every later one, groups and buttons
    // included, says the plug-in may write it.
    bool mayWrite = false;
    for (const auto& entry : table) {
        const ParamDef& def = entry.second;
        const char* name = def.ofxName.c_str();
        // Cleared for each entry, so that a define that leaves the handle unset cannot send this
        // entry's properties to the previous parameter.
        set = nullptr;
        switch (def.s_type) {
        case VRPC::Kind_Angle:
            params->paramDefine(paramSet, kOfxParamTypeDouble, name, &set);
            props->propSetDouble(set, kOfxParamPropDefault, 0, def.def.doubleValue);
            // Angles have a fixed range; the min and max read from the definition apply to sliders
            // only.
            props->propSetDouble(set, kOfxParamPropMin, 0, -180.0);
            props->propSetDouble(set, kOfxParamPropMax, 0, 180.0);
            props->propSetDouble(set, kOfxParamPropDisplayMin, 0, -180.0);
            props->propSetDouble(set, kOfxParamPropDisplayMax, 0, 180.0);
            props->propSetString(set, kOfxParamPropDoubleType, 0, kOfxParamDoubleTypeAngle);
            mayWrite = true;
            break;
        case VRPC::Kind_Slider:
            params->paramDefine(paramSet, kOfxParamTypeDouble, name, &set);
            props->propSetString(set, kOfxParamPropDoubleType, 0, kOfxParamDoubleTypePlain);
            props->propSetDouble(set, kOfxParamPropDefault, 0, def.def.doubleValue);
            props->propSetDouble(set, kOfxParamPropMin, 0, def.min);
            props->propSetDouble(set, kOfxParamPropDisplayMin, 0, def.min);
            props->propSetDouble(set, kOfxParamPropMax, 0, def.max);
            props->propSetDouble(set, kOfxParamPropDisplayMax, 0, def.max);
            mayWrite = true;
            break;
        case VRPC::Kind_Button: params->paramDefine(paramSet, kOfxParamTypePushButton, name, &set); break;
        case VRPC::Kind_StartGroup: params->paramDefine(paramSet, kOfxParamTypeGroup, name, &set); break;
        // An end marker has no host parameter. The continue moves on to the next table entry,
        // skipping the label and parent steps below the switch.
        case VRPC::Kind_EndGroup: group.clear(); continue;
        case VRPC::Kind_Checkbox:
            params->paramDefine(paramSet, kOfxParamTypeBoolean, name, &set);
            props->propSetInt(set, kOfxParamPropDefault, 0, def.def.boolValue ? 1 : 0);
            mayWrite = true;
            break;
        case VRPC::Kind_Combobox: {
            params->paramDefine(paramSet, kOfxParamTypeChoice, name, &set);
            const std::vector<std::string> choices = splitChoices(def.values);
            for (size_t i = 0; i < choices.size(); ++i)
                props->propSetString(set, kOfxParamPropChoiceOption, int(i), choices[i].c_str());
            const int last = int(choices.size()) - 1;
            // Clamps into the list: with three choices, -1 becomes 0, 2 stays 2 and 6 becomes 2.
            const int chosen = def.def.intValue < 0 ? 0 : def.def.intValue > last ? last : def.def.intValue;
            props->propSetInt(set, kOfxParamPropDefault, 0, chosen);
            mayWrite = true;
            break;
        }
        case VRPC::Kind_Color: {
            params->paramDefine(paramSet, kOfxParamTypeRGB, name, &set);
            const uint32_t color = def.def.colorValue;
            props->propSetDouble(set, kOfxParamPropDefault, 0, channel(color, 16));
            props->propSetDouble(set, kOfxParamPropDefault, 1, channel(color, 8));
            props->propSetDouble(set, kOfxParamPropDefault, 2, channel(color, 0));
            mayWrite = true;
            break;
        }
        default: VRPC::thunkError("Unexpected pdef.s_type = %d, id = %d\n", int(def.s_type), def.id); continue;
        }
        const std::string& label = def.s_type == VRPC::Kind_Button ? def.caption : def.name;
        props->propSetString(set, kOfxPropLabel, 0, label.c_str());
        // One group is current at a time: a start replaces it and gets no parent itself, even
        // inside another group, and the next end marker clears it.
        if (def.s_type == VRPC::Kind_StartGroup)
            group = def.ofxName;
        else if (!group.empty())
            props->propSetString(set, kOfxParamPropParent, 0, group.c_str());
        if (mayWrite)
            props->propSetInt(set, kOfxParamPropPluginMayWrite, 0, 1);
    }
}

} // namespace Kesto::OFX

namespace Kesto::OFX {

OfxStatus describe_parameters(OfxImageEffectHandle effect)
{
    OfxParamSetHandle paramSet = nullptr;
    imageEffectSuite()->getParamSet(effect, &paramSet);
    {
        // One acquisition covers the fetch and the reading, so that the threads that
        // wait here find the table complete.
        std::lock_guard<std::mutex> lock(definitionsLock);
        // A filled table is kept, so later describes skip the fetch. If no text arrived, the table
        // stays empty and the status is still OK.
        if (params_def.empty()) {
            // This takes the fetch lock inside the definitions lock; code that needs both must
            // keep that order or risk a deadlock.
            const std::string& text = fetchDefinitions();
            if (!text.empty())
                readDefinitions(text, params_def);
        }
    }
    defineHostParameters(paramSet, params_def);
    return kOfxStatOK;
}

void enable_instance_parameters(OfxImageEffectHandle, OfxParamSetHandle params)
{
    for (const auto& entry : params_def) {
        const ParamDef& def = entry.second;
        if (def.s_type == VRPC::Kind_EndGroup)
            continue;
        OfxParamHandle handle = nullptr;
        OfxPropertySetHandle props = nullptr;
        // A parameter that the host refused, or that was skipped for its unknown kind, yields no
        // handle and is passed over.
        if (parameterSuite()->paramGetHandle(params, def.ofxName.c_str(), &handle, &props) != kOfxStatOK || !props)
            continue;
        // Hidden counts as disabled here: either flag gives 0, and both must be false for 1.
        propertySuite()->propSetInt(props, kOfxParamPropEnabled, 0, def.disabled || def.hidden ? 0 : 1);
    }
}

} // namespace Kesto::OFX
