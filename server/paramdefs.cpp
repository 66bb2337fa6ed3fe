/*
 * Builds the tree that describes the parameters to the plug-in: one child for each row of
 * kFilterParamTable, in table order, with the starting values of the first preset.
 * buildParamDefinitions chooses a put function by the row's kind; the function appends a child,
 * writes the keys that kinds share and then its own. Sliders and angles first pass through
 * paramRange and mapToIntRange, which turn record values into whole numbers. The only shared state
 * is the range table, made on first use from the built-in presets.
 */
#include "server/paramdefs.h"

#include "server/ParamRounding.h"
#include "server/paramvalues.h"
#include "server/presets/presets.h"

#include <QCoreApplication>

#include <array>
#include <iterator>

namespace Kesto {

using VRPC::ParamKind;
using VRPC::ParamTree;
using VRPC::write_value;

namespace {

// Given to every parameter except the group marks, which have no value to supervise.
constexpr int32_t kSupervised = ParamFlag_Supervise;

// The range table is indexed by id.
constexpr int32_t kIdLimit = maxFilterParamId() + 1;

// Without presets the starting values are those of a default-constructed record.
FilterParams firstPresetParams(const XmlTools::PresetList& presets)
{
    return presets.empty() ? FilterParams{} : presetToParams(presets.front());
}

using RangeTable = std::array<ParamRange, kIdLimit>;

RangeTable makeRangeTable()
{
    // The defaults come from the built-in presets even when buildParamDefinitions is given another
    // list.
    const FilterParams defaults = firstPresetParams(builtinPresets());
    RangeTable table{};
    for (const FilterParamRow& row : kFilterParamTable) {
        // Rows without a number keep the empty range, the same one paramRange returns for an id
        // outside the table.
        if (!row.number)
            continue;
        // The default is the record's value as it is, not mapped back to the shown form.
        table[size_t(row.id)] = {row.shownMin, row.shownMax, float(row.shownMin),
                                 float(row.shownMax), float(defaults.*row.number)};
    }
    return table;
}

// Appends an empty "param" child and returns it, so writers fill it in place.
ParamTree& appendParam(ParamTree& tree)
{
    return tree.push_back(ParamTree::value_type(VRPC::kParamNode, ParamTree()))->second;
}

ParamTree& appendCommon(ParamTree& tree, int32_t id, const char* name, int32_t flags,
                        ParamKind kind)
{
    ParamTree& node = appendParam(tree);
    put_param_common(node, id, name, flags);
    write_value(node, VRPC::kKeyType, VRPC::param_kind_word(kind));
    return node;
}

// Lets the put functions accept a null text, which is then written as an empty value.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

ParamRange paramRange(int32_t id)
{
    // Built once, thread-safely, on the first call; read-only afterwards.
    static const RangeTable table = makeRangeTable();
    if (id < 0 || id >= kIdLimit)
        return {};
    return table[size_t(id)];
}

// Maps linearly from the float range to the int range and rounds. For 0..100 in both, 37.5 becomes
// 38. Nothing is clamped to the range: 120 stays 120, and only the int32 limits hold. NaN gives 0.
int32_t mapToIntRange(const ParamRange& r, float v)
{
    // A range of zero width would divide by zero below.
    if (r.floatMax == r.floatMin)
        return r.intMin;
    const double scaled = (double(v) - r.floatMin) / (double(r.floatMax) - r.floatMin)
        * (double(r.intMax) - r.intMin);
    // The offset from the minimum is rounded, not the value itself. For -128..128 in both ranges,
    // -0.5 has the offset 127.5, which rounds to 128 and gives 0, where rounding -0.5 directly
    // would give -1.
    return saturatedInt32(double(r.intMin) + roundHalfAwayFromZero(scaled));
}

// Looked up anew on each call, so the text follows the translators installed at that moment. An
// unknown id or a row without a name gives an empty string.
std::string paramDisplayName(int32_t id)
{
    const FilterParamRow* row = filterParamRow(id);
    if (!row || !row->name.source)
        return {};
    return QCoreApplication::translate(kFilterParamContext, row->name.source,
                                       row->name.disambiguation)
        .toStdString();
}

void defineSliderParam(ParamTree& tree, int32_t id, int32_t flags, float value)
{
    const ParamRange r = paramRange(id);
    // The default comes from the range table and the value from the caller; both go through the
    // same mapping, so equal inputs stay equal after rounding. The temporary name lives until the
    // call returns, which is long enough for its c_str().
    put_slider_param(tree, id, paramDisplayName(id).c_str(), mapToIntRange(r, r.def),
                     mapToIntRange(r, value), r.intMin, r.intMax, flags);
}

void defineAngleParam(ParamTree& tree, int32_t id, int32_t flags, float value)
{
    const ParamRange r = paramRange(id);
    // An angle is rounded like a slider but written as a float, and it carries no minimum or
    // maximum.
    put_angle_param(tree, id, paramDisplayName(id).c_str(), flags, float(mapToIntRange(r, r.def)),
                    float(mapToIntRange(r, value)));
}

ParamTree buildParamDefinitions()
{
    return buildParamDefinitions(builtinPresets());
}

ParamTree buildParamDefinitions(const XmlTools::PresetList& presets)
{
    const FilterParams d = firstPresetParams(presets);
    ParamTree tree;
    for (const FilterParamRow& row : kFilterParamTable) {
        const std::string name = paramDisplayName(row.id);
        switch (row.kind) {
        case FilterParamKind::PresetChoice:
            // The choice starts at the first preset, the one that d was read from, so the shown
            // preset and the values sent below agree.
            put_combobox_param(tree, row.id, name.c_str(), kFirstPresetChoice, kFirstPresetChoice,
                               presetChoiceString(presets).c_str(), kSupervised);
            break;
        case FilterParamKind::StartGroup:
            put_startgroup_param(tree, row.id, name.c_str());
            break;
        case FilterParamKind::EndGroup:
            put_endgroup_param(tree, row.id);
            break;
        case FilterParamKind::Flag:
            put_checkbox_param(tree, row.id, name.c_str(), d.*row.flag, d.*row.flag, kSupervised);
            break;
        case FilterParamKind::Number:
            defineSliderParam(tree, row.id, kSupervised, float(d.*row.number));
            break;
        case FilterParamKind::Angle:
            // The value is turned from the record's form into the shown one before
            // defineAngleParam rounds it.
            defineAngleParam(tree, row.id, kSupervised, float(recordToShown(row, d.*row.number)));
            break;
        // The braces give color a scope of its own; without them the jump to the next case would
        // cross its initialization, which does not compile.
        case FilterParamKind::Colour: {
            const uint32_t color = colorToParamValue(d.*row.colour);
            put_color_param(tree, row.id, name.c_str(), color, color, kSupervised);
            break;
        }
        case FilterParamKind::Button:
            // The visible text of a button is its caption, so the name is left empty.
            put_button_param(tree, row.id, "", name.c_str(), kSupervised);
            break;
        }
    }
    return tree;
}

void put_param_common(ParamTree& node, int32_t id, const char* name, int32_t flags)
{
    write_value(node, VRPC::kKeyId, id);
    write_value(node, VRPC::kKeyName, orEmpty(name));
    const std::pair<int32_t, const char*> keys[] = {
        {ParamFlag_Disabled, VRPC::kKeyDisabled},
        {ParamFlag_Hidden, VRPC::kKeyHidden},
        {ParamFlag_Supervise, VRPC::kKeySupervise},
        {ParamFlag_Force, VRPC::kKeyForce},
    };
    // Only set bits are written: a parameter with kSupervised alone gets the supervise key, and
    // the other three keys are absent rather than false.
    for (const auto& [bit, key] : keys) {
        if (flags & bit)
            write_value(node, key, true);
    }
}

void put_angle_param(ParamTree& tree, int32_t id, const char* name, int32_t flags, float def,
                     float value)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Angle);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
}

// Takes numbers already mapped to the int range and writes them unchecked, so mapping is the
// caller's task, as in defineSliderParam.
void put_slider_param(ParamTree& tree, int32_t id, const char* name, int32_t def, int32_t value,
                      int32_t min, int32_t max, int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Slider);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyMin, min);
    write_value(node, VRPC::kKeyMax, max);
    write_value(node, VRPC::kKeyValue, value);
}

void put_button_param(ParamTree& tree, int32_t id, const char* name, const char* caption,
                      int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Button);
    write_value(node, VRPC::kKeyCaption, orEmpty(caption));
}

void put_startgroup_param(ParamTree& tree, int32_t id, const char* name)
{
    appendCommon(tree, id, name, 0, VRPC::Kind_StartGroup);
}

// An end mark has neither name nor flags, so it does not go through appendCommon. It closes a
// group by its place in the tree, which makes the order of the table rows matter.
void put_endgroup_param(ParamTree& tree, int32_t id)
{
    ParamTree& node = appendParam(tree);
    write_value(node, VRPC::kKeyType, VRPC::param_kind_word(VRPC::Kind_EndGroup));
    write_value(node, VRPC::kKeyId, id);
}

void put_checkbox_param(ParamTree& tree, int32_t id, const char* name, bool def, bool value,
                        int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Checkbox);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
}

// Colours stay unsigned all the way: 0xFF000000 is 4278190080 here, while as int32 it would be
// -16777216.
void put_color_param(ParamTree& tree, int32_t id, const char* name, uint32_t def, uint32_t value,
                     int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Color);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
}

// def and value are choice numbers, counted as kFirstPresetChoice is, while values holds the texts
// of all choices in one string.
void put_combobox_param(ParamTree& tree, int32_t id, const char* name, int32_t def, int32_t value,
                        const char* values, int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Combobox);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
    write_value(node, VRPC::kKeyValues, orEmpty(values));
}

} // namespace Kesto
