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

constexpr int32_t kSupervised = ParamFlag_Supervise;
// The combobox's default and value: the first preset, choice 0 being "Custom".
constexpr int32_t kFirstPresetChoice = 2;

// One definition in the order they are written. Value parameters name the record field
// they carry; sliders and the angle also their range.
struct Definition
{
    int32_t id;
    ParamKind kind;
    int32_t FilterParams::*number = nullptr;
    bool FilterParams::*flag = nullptr;
    int32_t intMin = 0;
    int32_t intMax = 0;
};

// A row whose value, if any, is not a plain record field: groups, the preset choice, the
// colour and the button.
constexpr Definition plain(int32_t id, ParamKind kind)
{
    return {id, kind};
}

constexpr Definition checkbox(int32_t id, bool FilterParams::*flag)
{
    return {id, VRPC::Kind_Checkbox, nullptr, flag};
}

constexpr Definition slider(int32_t id, int32_t FilterParams::*number, int32_t lo, int32_t hi,
                            ParamKind kind = VRPC::Kind_Slider)
{
    return {id, kind, number, nullptr, lo, hi};
}

constexpr ParamKind kStart = VRPC::Kind_StartGroup;
constexpr ParamKind kEnd = VRPC::Kind_EndGroup;

const Definition kDefinitions[] = {
    plain(1, VRPC::Kind_Combobox),
    plain(2, kStart),
    checkbox(3, &FilterParams::useInverting),
    slider(4, &FilterParams::sharpSigma, 1, 100),
    slider(5, &FilterParams::sharpAmount, 0, 100),
    slider(6, &FilterParams::sharpSaturation, 0, 100),
    slider(7, &FilterParams::darkLevel, 0, 100),
    slider(8, &FilterParams::fractalRadius, 2, 25),
    slider(9, &FilterParams::fineDetail, 0, 100),
    plain(10, kEnd),
    plain(11, kStart),
    checkbox(12, &FilterParams::addUseInverting),
    slider(13, &FilterParams::addSharpSigma, 1, 100),
    slider(14, &FilterParams::addSharpAmount, 0, 100),
    slider(15, &FilterParams::addDarkLevel, 0, 100),
    slider(16, &FilterParams::addFractalRadius, 2, 25),
    slider(17, &FilterParams::addFineDetail, 0, 100),
    plain(18, kEnd),
    plain(19, kStart),
    slider(20, &FilterParams::brightness, -100, 100),
    slider(21, &FilterParams::contrast, -100, 100),
    slider(22, &FilterParams::saturation, -100, 100),
    plain(23, kEnd),
    plain(24, kStart),
    checkbox(25, &FilterParams::colorize),
    slider(26, &FilterParams::colorizeAmount, 1, 100),
    plain(27, VRPC::Kind_Color),
    plain(28, kEnd),
    plain(29, kStart),
    slider(30, &FilterParams::hueShiftLight, -180, 180),
    slider(31, &FilterParams::hueShiftDark, -180, 180),
    slider(32, &FilterParams::hueShiftTotal, -180, 180),
    plain(33, kEnd),
    plain(34, kStart),
    slider(35, &FilterParams::noiseAmount, 0, 100),
    slider(36, &FilterParams::noiseSmooth, 0, 100),
    slider(37, &FilterParams::noiseAngle, -180, 180, VRPC::Kind_Angle),
    plain(38, kEnd),
    plain(39, kStart),
    slider(40, &FilterParams::deformRefraction, 0, 100),
    slider(41, &FilterParams::deformWavelen, 5, 100),
    slider(42, &FilterParams::deformSeed, 0, 9999),
    plain(43, VRPC::Kind_Button),
    plain(44, kEnd),
};

constexpr int32_t kIdLimit = int32_t(std::size(kDefinitions)) + 1;

// Source texts of the display names, marked for lupdate, which takes the context and the
// disambiguation from the markers.
struct SourceText
{
    const char* text;
    const char* disambiguation;
};

struct DisplayName
{
    int32_t id;
    SourceText source;
};

const DisplayName kDisplayNames[] = {
    {1, {QT_TRANSLATE_NOOP("VyroVideo", "Preset"), nullptr}},
    {2, {QT_TRANSLATE_NOOP("VyroVideo", "Base"), nullptr}},
    {3, {QT_TRANSLATE_NOOP("VyroVideo", "Use Inverting"), nullptr}},
    {4, {QT_TRANSLATE_NOOP("VyroVideo", "Sharp Sigma"), nullptr}},
    {5, {QT_TRANSLATE_NOOP("VyroVideo", "Sharp Amount"), nullptr}},
    {6, {QT_TRANSLATE_NOOP("VyroVideo", "Sharp Saturation"), nullptr}},
    {7, {QT_TRANSLATE_NOOP("VyroVideo", "Dark Level"), nullptr}},
    {8, {QT_TRANSLATE_NOOP("VyroVideo", "Fractal Radius"), nullptr}},
    {9, {QT_TRANSLATE_NOOP("VyroVideo", "Fine Detail"), nullptr}},
    {11, {QT_TRANSLATE_NOOP("VyroVideo", "Additional"), nullptr}},
    {12, QT_TRANSLATE_NOOP3("VyroVideo", "Use Inverting", "Additional")},
    {13, QT_TRANSLATE_NOOP3("VyroVideo", "Sharp Sigma", "Additional")},
    {14, QT_TRANSLATE_NOOP3("VyroVideo", "Sharp Amount", "Additional")},
    {15, QT_TRANSLATE_NOOP3("VyroVideo", "Dark Level", "Additional")},
    {16, QT_TRANSLATE_NOOP3("VyroVideo", "Fractal Radius", "Additional")},
    {17, QT_TRANSLATE_NOOP3("VyroVideo", "Fine Detail", "Additional")},
    {19, QT_TRANSLATE_NOOP3("VyroVideo", "Correction", "tab name")},
    {20, {QT_TRANSLATE_NOOP("VyroVideo", "Brightness"), nullptr}},
    {21, {QT_TRANSLATE_NOOP("VyroVideo", "Contrast"), nullptr}},
    {22, {QT_TRANSLATE_NOOP("VyroVideo", "Saturation"), nullptr}},
    {24, {QT_TRANSLATE_NOOP("VyroVideo", "Colorization"), nullptr}},
    {25, {QT_TRANSLATE_NOOP("VyroVideo", "Colorize"), nullptr}},
    {26, QT_TRANSLATE_NOOP3("VyroVideo", "Amount", "Colorization")},
    {27, QT_TRANSLATE_NOOP3("VyroVideo", "Color", "Colorization")},
    {29, {QT_TRANSLATE_NOOP("VyroVideo", "Hue"), nullptr}},
    {30, {QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue In Light"), nullptr}},
    {31, {QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue In Dark"), nullptr}},
    {32, {QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue Total"), nullptr}},
    {34, {QT_TRANSLATE_NOOP("VyroVideo", "Noise"), nullptr}},
    {35, {QT_TRANSLATE_NOOP("VyroVideo", "Amount"), nullptr}},
    {36, {QT_TRANSLATE_NOOP("VyroVideo", "Smooth"), nullptr}},
    {37, {QT_TRANSLATE_NOOP("VyroVideo", "Angle"), nullptr}},
    {39, {QT_TRANSLATE_NOOP("VyroVideo", "Deformation"), nullptr}},
    {40, {QT_TRANSLATE_NOOP("VyroVideo", "Refraction"), nullptr}},
    {41, {QT_TRANSLATE_NOOP("VyroVideo", "Wavelen"), nullptr}},
    {42, {QT_TRANSLATE_NOOP("VyroVideo", "Random Seed"), nullptr}},
    {43, {QT_TRANSLATE_NOOP("VyroVideo", "Random Seed"), nullptr}},
};

FilterParams firstPresetParams(const XmlTools::PresetList& presets)
{
    return presets.empty() ? FilterParams{} : presetToParams(presets.front());
}

using RangeTable = std::array<ParamRange, kIdLimit>;

RangeTable makeRangeTable()
{
    const FilterParams defaults = firstPresetParams(builtinPresets());
    RangeTable table{};
    for (const Definition& row : kDefinitions) {
        if (row.kind != VRPC::Kind_Slider && row.kind != VRPC::Kind_Angle)
            continue;
        table[size_t(row.id)] = {row.intMin, row.intMax, float(row.intMin), float(row.intMax),
                                 float(defaults.*row.number)};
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

int32_t mapToIntRange(const ParamRange& r, float v)
{
    if (r.floatMax == r.floatMin)
        return r.intMin;
    const double scaled = (double(v) - r.floatMin) / (double(r.floatMax) - r.floatMin)
        * (double(r.intMax) - r.intMin);
    return saturatedInt32(double(r.intMin) + roundHalfAwayFromZero(scaled));
}

std::string paramDisplayName(int32_t id)
{
    for (const DisplayName& name : kDisplayNames) {
        if (name.id == id)
            return QCoreApplication::translate("VyroVideo", name.source.text,
                                               name.source.disambiguation)
                .toStdString();
    }
    return {};
}

void defineSliderParam(ParamTree& tree, int32_t id, int32_t flags, float value)
{
    const ParamRange r = paramRange(id);
    put_slider_param(tree, id, paramDisplayName(id).c_str(), mapToIntRange(r, r.def),
                     mapToIntRange(r, value), r.intMin, r.intMax, flags);
}

void defineAngleParam(ParamTree& tree, int32_t id, int32_t flags, float value)
{
    const ParamRange r = paramRange(id);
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
    for (const Definition& row : kDefinitions) {
        const std::string name = paramDisplayName(row.id);
        switch (row.kind) {
        case VRPC::Kind_Combobox:
            put_combobox_param(tree, row.id, name.c_str(), kFirstPresetChoice, kFirstPresetChoice,
                               presetChoiceString(presets).c_str(), kSupervised);
            break;
        case VRPC::Kind_StartGroup:
            put_startgroup_param(tree, row.id, name.c_str());
            break;
        case VRPC::Kind_EndGroup:
            put_endgroup_param(tree, row.id);
            break;
        case VRPC::Kind_Checkbox:
            put_checkbox_param(tree, row.id, name.c_str(), d.*row.flag, d.*row.flag, kSupervised);
            break;
        case VRPC::Kind_Slider:
            defineSliderParam(tree, row.id, kSupervised, float(d.*row.number));
            break;
        case VRPC::Kind_Angle:
            defineAngleParam(tree, row.id, kSupervised, float(storedAngleToParamValue(d.*row.number)));
            break;
        case VRPC::Kind_Color: {
            const uint32_t color = colorToParamValue(d.colorizeColor);
            put_color_param(tree, row.id, name.c_str(), color, color, kSupervised);
            break;
        }
        case VRPC::Kind_Button:
            put_button_param(tree, row.id, "", name.c_str(), kSupervised);
            break;
        case VRPC::Kind_None:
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

void put_color_param(ParamTree& tree, int32_t id, const char* name, uint32_t def, uint32_t value,
                     int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Color);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
}

void put_combobox_param(ParamTree& tree, int32_t id, const char* name, int32_t def, int32_t value,
                        const char* values, int32_t flags)
{
    ParamTree& node = appendCommon(tree, id, name, flags, VRPC::Kind_Combobox);
    write_value(node, VRPC::kKeyDef, def);
    write_value(node, VRPC::kKeyValue, value);
    write_value(node, VRPC::kKeyValues, orEmpty(values));
}

} // namespace Kesto
