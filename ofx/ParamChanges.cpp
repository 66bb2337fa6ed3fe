/*
 * Carries parameter edits from the host to the render server and the server's answers back. Edits
 * arrive as begin, changed and end calls; ids gather in the shared changedIds while inBlock is
 * set, and the end call hands one id, or the several-changed marker, to parse_changes. That
 * snapshots the current values as a serialized tree, sends them, and walks the reply, writing
 * values and enabled flags to the host inside one edit block. An id reported outside a block goes
 * to parse_changes directly. The suites must be fetched and params_def filled before this runs.
 */
#include "ofx/ParamChanges.h"

#include "ofx/Actions.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"
#include "ofx/PluginState.h"

#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <cmath>
#include <stdexcept>

namespace Kesto::OFX {

namespace {

// The single-precision constant, compared in double: a change of exactly 0.0001 counts.
constexpr double kMinDoubleChange = double(1e-4f);

// For log lines. The pointer refers to the definition's own string or to a literal, so it must not
// outlive the definition.
const char* displayName(const ParamDef& def)
{
    return def.name.empty() ? "<noname>" : def.name.c_str();
}

// A colour channel 0..1 as a byte, halves away from zero; NaN counts as 0.
uint32_t channelByte(double v)
{
    double scaled = v * 255.0;
    // Written as a negated >= because comparisons with NaN are false: NaN ends here with the
    // negatives and does not reach lround.
    if (!(scaled >= 0.0))
        return 0;
    if (scaled > 255.0)
        scaled = 255.0;
    // 0.5 scales to 127.5 and gives 128; 1.2 scales to 306 and has been cut to 255.
    return uint32_t(std::lround(scaled));
}

void readFailed(VRPC::ParamKind kind)
{
    // A string_view need not end in a zero byte, so the word is printed by its length with %.*s.
    const std::string_view word = VRPC::param_kind_word(kind);
    VRPC::thunkError("paramGetValue/paramGetValueAtTime failed, param type %d [%.*s]\n", int(kind), int(word.size()),
                     word.data());
}

// Reads one value; `atTime` selects the timed read. Every variadic call passes variables
// of the exact type the host writes through.
ParamValue readValue(VRPC::ParamKind kind, OfxParamHandle handle, bool atTime, double time)
{
    const OfxParameterSuiteV1* params = parameterSuite();
    ParamValue value;
    OfxStatus status = kOfxStatOK;
    switch (kind) {
    case VRPC::Kind_Angle:
    case VRPC::Kind_Slider: {
        double v = 0.0;
        status = atTime ? params->paramGetValueAtTime(handle, time, &v) : params->paramGetValue(handle, &v);
        value.tag = ParamValue::Double;
        value.doubleValue = v;
        break;
    }
    case VRPC::Kind_Checkbox: {
        int v = 0;
        status = atTime ? params->paramGetValueAtTime(handle, time, &v) : params->paramGetValue(handle, &v);
        value.tag = ParamValue::Bool;
        value.boolValue = v != 0;
        break;
    }
    case VRPC::Kind_Combobox: {
        int v = 0;
        status = atTime ? params->paramGetValueAtTime(handle, time, &v) : params->paramGetValue(handle, &v);
        value.tag = ParamValue::Int;
        // The host counts choices from 0, the server's values count from 1: the first choice reads
        // as 0 and is sent as 1. applyValue takes the 1 off again.
        value.intValue = v + 1;
        break;
    }
    case VRPC::Kind_Color: {
        double r = 0.0, g = 0.0, b = 0.0;
        status =
            atTime ? params->paramGetValueAtTime(handle, time, &r, &g, &b) : params->paramGetValue(handle, &r, &g, &b);
        value.tag = ParamValue::Color;
        // The host's colour has no alpha, so it is fixed at FF: 1.0, 0.5, 0.0 becomes 0xFFFF8000.
        value.colorValue = 0xFF000000u | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
        break;
    }
    // A button holds no value, so it returns with the tag None and no log line, unlike the kinds
    // below.
    case VRPC::Kind_Button: return value;
    case VRPC::Kind_None:
    case VRPC::Kind_StartGroup:
    case VRPC::Kind_EndGroup: readFailed(kind); return value;
    default: throw std::runtime_error("Unexpected ParamKind");
    }
    if (status != kOfxStatOK) {
        if (atTime)
            readFailed(kind);
        // The tag was already set above, so a fresh value is needed to report None. The untimed
        // read logs nothing here; collectParamValues logs the id in either case.
        return ParamValue{};
    }
    return value;
}

void writeValue(VRPC::ParamTree& node, const ParamValue& value)
{
    switch (value.tag) {
    case ParamValue::Bool: VRPC::write_value(node, VRPC::kKeyValue, value.boolValue); break;
    case ParamValue::Int: VRPC::write_value(node, VRPC::kKeyValue, value.intValue); break;
    case ParamValue::Color: VRPC::write_value(node, VRPC::kKeyValue, value.colorValue); break;
    case ParamValue::Double: VRPC::write_value(node, VRPC::kKeyValue, value.doubleValue); break;
    case ParamValue::String: VRPC::write_value(node, VRPC::kKeyValue, value.stringValue); break;
    default: break;
    }
}

// The kinds that take part in the snapshot. Others, buttons and groups included, are passed over
// before readValue could log or throw for them.
bool isValueKind(VRPC::ParamKind kind)
{
    switch (kind) {
    case VRPC::Kind_Angle:
    case VRPC::Kind_Slider:
    case VRPC::Kind_Checkbox:
    case VRPC::Kind_Combobox:
    case VRPC::Kind_Color: return true;
    default: return false;
    }
}

// Writes the new value of one changed parameter when it differs from the shown one (or
// when forced).
void applyValue(const ParamDef& def, const VRPC::ParamTree& change, OfxParamHandle handle, const ParamValue& current,
                bool force)
{
    using VRPC::read_value;
    const OfxParameterSuiteV1* params = parameterSuite();
    switch (def.s_type) {
    case VRPC::Kind_Angle:
    case VRPC::Kind_Slider: {
        const double now = current.doubleValue;
        // The current value is the fallback, so a change that carries no value compares as equal
        // and writes only when forced. The other kinds below do the same.
        const double wanted = read_value<double>(change, VRPC::kKeyValue, now);
        if (force || std::fabs(wanted - now) > kMinDoubleChange)
            params->paramSetValue(handle, wanted);
        break;
    }
    case VRPC::Kind_Checkbox: {
        const bool wanted = read_value<bool>(change, VRPC::kKeyValue, current.boolValue);
        if (force || wanted != current.boolValue)
            params->paramSetValue(handle, int(wanted ? 1 : 0));
        break;
    }
    case VRPC::Kind_Combobox: {
        const int wanted = read_value<int>(change, VRPC::kKeyValue, current.intValue);
        // Back to the host's count from 0: a wanted 3 selects index 2.
        if (force || wanted != current.intValue)
            params->paramSetValue(handle, int(wanted - 1));
        break;
    }
    case VRPC::Kind_Color: {
        const uint32_t wanted = read_value<uint32_t>(change, VRPC::kKeyValue, current.colorValue);
        // The mask leaves alpha out, as the host cannot store it: 0x00FF8000 against 0xFFFF8000 is
        // no change. Dividing by 255.0 below makes the arguments doubles, which the variadic RGB
        // call requires.
        if (force || ((wanted ^ current.colorValue) & 0xFFFFFFu) != 0)
            params->paramSetValue(handle, ((wanted >> 16) & 0xFFu) / 255.0, ((wanted >> 8) & 0xFFu) / 255.0,
                                  (wanted & 0xFFu) / 255.0);
        break;
    }
    default: break;
    }
}

// A hidden parameter is shown disabled: the host's secret flag is only read.
void applyVisibility(const VRPC::ParamTree& change, OfxPropertySetHandle props)
{
    const OfxPropertySuiteV1* suite = propertySuite();
    int enabled = 1;
    int secret = 0;
    // A property the host cannot supply counts as enabled, and likewise as not secret below.
    if (suite->propGetInt(props, kOfxParamPropEnabled, 0, &enabled) != kOfxStatOK)
        enabled = 1;
    if (suite->propGetInt(props, kOfxParamPropSecret, 0, &secret) != kOfxStatOK)
        secret = 0;
    // A flag missing from the change falls back to the host's present state, so a reply may name
    // just one of the two.
    const bool hidden = VRPC::read_value<bool>(change, VRPC::kKeyHidden, secret != 0);
    const bool disabled = VRPC::read_value<bool>(change, VRPC::kKeyDisabled, enabled == 0);
    const bool off = hidden || disabled;
    const bool shown = enabled != 0 && secret == 0;
    // `off` and `shown` are opposites, so equal values mean that wanted and present state differ.
    // For an enabled, non-secret parameter that the server hides, both are true and 0 is written.
    if (off == shown)
        suite->propSetInt(props, kOfxParamPropEnabled, 0, off ? 0 : 1);
}

// The decimal id after "P_": an optional '-' and digits, up to the first other character.
// Nothing for a missing or negative number.
std::optional<int> idFromName(const std::string& name)
{
    if (name.compare(0, 2, "P_") != 0)
        return std::nullopt;
    size_t i = 2;
    const bool negative = i < name.size() && name[i] == '-';
    if (negative)
        ++i;
    long long number = 0;
    bool digits = false;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        digits = true;
        number = number * 10 + (name[i] - '0');
        // Tested after each digit, so the next multiplication by ten starts from at most INT32_MAX
        // and cannot overflow a long long.
        if (number > INT32_MAX)
            return std::nullopt;
    }
    // Of the names with a minus sign only a zero passes: "P_-0" gives 0 and "P_-5" nothing.
    // "P_12x" gives 12, and "P_" alone gives nothing.
    if (!digits || negative)
        return negative && digits && number == 0 ? std::optional<int>(0) : std::nullopt;
    return int(number);
}

} // namespace

ParamValue getParamValue(VRPC::ParamKind kind, OfxParamHandle handle)
{
    return readValue(kind, handle, false, 0.0);
}

// A negative time selects the untimed read, as parse_changes does with -1.0. A parameter without a
// handle is logged and left out; one whose read fails keeps a node that holds only its id.
std::string collectParamValues(OfxImageEffectHandle effect, double time)
{
    OfxParamSetHandle paramSet = nullptr;
    imageEffectSuite()->getParamSet(effect, &paramSet);
    VRPC::ParamTree tree;
    for (const auto& entry : params_def) {
        const ParamDef& def = entry.second;
        if (!isValueKind(def.s_type))
            continue;
        OfxParamHandle handle = nullptr;
        const OfxStatus status = parameterSuite()->paramGetHandle(paramSet, def.ofxName.c_str(), &handle, nullptr);
        if (status != kOfxStatOK) {
            VRPC::thunkError("paramGetHandle() return %d for %s [%s]\n", status, def.ofxName.c_str(), displayName(def));
            continue;
        }
        const ParamValue value = readValue(def.s_type, handle, time >= 0.0, time);
        VRPC::ParamTree& node = tree.add_child(VRPC::kParamNode, VRPC::ParamTree());
        VRPC::write_value(node, VRPC::kKeyId, def.id);
        if (value.tag == ParamValue::None)
            VRPC::thunkError("paramGetValue/paramGetValueAtTime failed for id %d\n", def.id);
        else
            writeValue(node, value);
    }
    return VRPC::serialize(tree);
}

OfxStatus parse_changes(int id, OfxImageEffectHandle effect)
{
    // Saves a round trip for a single edit that the server does not supervise or whose id is
    // unknown. Ids of 0 and below skip this test.
    if (id > 0) {
        const auto it = params_def.find(id);
        if (it == params_def.end() || !it->second.supervise)
            return kOfxStatOK;
    }
    const std::string values = collectParamValues(effect, -1.0);
    const VRPC::Payload payload = VRPC::make_param_changed(id, values);
    VRPC::Message reply;
    request(VRPC::M2S_ParamChanged, payload.data(), int64_t(payload.size()), reply, 0);

    // Whatever the reply's type: an empty or foreign payload reads as no changes.
    const VRPC::ParamTree changes = VRPC::deserialize(VRPC::read_text_payload(reply.extra.data(), reply.extra.size()));
    if (changes.empty())
        return kOfxStatOK;

    OfxParamSetHandle paramSet = nullptr;
    OfxStatus status = imageEffectSuite()->getParamSet(effect, &paramSet);
    if (status != kOfxStatOK) {
        VRPC::thunkError("parse_changes(): getParamSet() returns %d\n", status);
        return status;
    }
    VRPC::thunkTrace("parse_changes(): effect = %p, params = %p\n", static_cast<void*>(effect),
                     static_cast<void*>(paramSet));
    const OfxParameterSuiteV1* params = parameterSuite();
    // Entries that fail in the loop are skipped with continue, not return, so that the edit opened
    // here still reaches paramEditEnd.
    status = params->paramEditBegin(paramSet, "callback");
    if (status != kOfxStatOK) {
        VRPC::thunkError("parse_changes(): paramEditBegin() returns %d\n", status);
        return status;
    }
    for (const auto& child : changes) {
        const VRPC::ParamTree& change = child.second;
        const int changedId = VRPC::read_value<int>(change, VRPC::kKeyId, -1);
        const auto it = params_def.find(changedId);
        if (it == params_def.end()) {
            VRPC::thunkError("parse_changes() : id %d not found in params_def\n", changedId);
            continue;
        }
        const ParamDef& def = it->second;
        const bool force = VRPC::read_value<bool>(change, VRPC::kKeyForce, false);
        // Leaves out the kinds for which readValue would log a failure. A button passes:
        // applyValue ignores it, but its enabled flag can still change.
        if (def.s_type == VRPC::Kind_None || def.s_type == VRPC::Kind_StartGroup || def.s_type == VRPC::Kind_EndGroup)
            continue;
        OfxParamHandle handle = nullptr;
        OfxPropertySetHandle props = nullptr;
        status = params->paramGetHandle(paramSet, def.ofxName.c_str(), &handle, &props);
        if (status != kOfxStatOK) {
            VRPC::thunkError("paramGetHandle() return %d for %s [%s]\n", status, def.ofxName.c_str(), displayName(def));
            continue;
        }
        const ParamValue current = getParamValue(def.s_type, handle);
        applyValue(def, change, handle, current, force);
        applyVisibility(change, props);
    }
    params->paramEditEnd(paramSet);
    // The status of a skipped entry is not passed on; only a failure before the loop is returned.
    return kOfxStatOK;
}

OfxStatus begin_instance_changed(OfxImageEffectHandle, OfxPropertySetHandle inArgs)
{
    (void)getStringProperty(inArgs, kOfxPropChangeReason, 0);
    inBlock = true;
    // Drops ids left from an earlier block, which would otherwise be counted at the end of this
    // one.
    changedIds.clear();
    return kOfxStatOK;
}

OfxStatus instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    // The host reports values set by the plug-in under another reason. Ignoring those keeps the
    // writes of parse_changes from starting another round trip.
    if (getStringProperty(inArgs, kOfxPropChangeReason, 0) != kOfxChangeUserEdited)
        return kOfxStatOK;
    if (getStringProperty(inArgs, kOfxPropType, 0) != kOfxTypeParameter)
        return kOfxStatOK;
    const std::string name = getStringProperty(inArgs, kOfxPropName, 0);
    // Handled before idFromName, which finds no "P_" prefix in this name and would drop the click.
    if (name == "about") {
        VRPC::Message reply;
        request(VRPC::M2S_DoDialog, nullptr, 0, reply, 0);
        return kOfxStatOK;
    }
    const std::optional<int> id = idFromName(name);
    if (!id)
        return kOfxStatOK;
    if (!inBlock)
        return parse_changes(*id, effect);
    changedIds.push_back(*id);
    return kOfxStatOK;
}

OfxStatus end_instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle)
{
    inBlock = false;
    // Just one collected id is sent as itself. Two entries, even of the same id, or none at all
    // become the marker.
    const int id = changedIds.size() == 1 ? changedIds.front() : VRPC::kSeveralParamsChanged;
    return parse_changes(id, effect);
}

} // namespace Kesto::OFX
