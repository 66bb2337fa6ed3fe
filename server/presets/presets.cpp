#include "server/presets/presets.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <mutex>

// Resources compiled into a static library are registered only on request, and the request
// must name the initialiser from the global namespace.
static void registerPresetResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(presets); });
}

namespace Kesto {

using XmlTools::OptionCode;
using XmlTools::optionCode;
using XmlTools::Preset;
using XmlTools::PresetList;

namespace {

const QString kBuiltinPath = QStringLiteral(":/presets/builtin");
constexpr int32_t kVyroMode = 1;

enum class Kind { Flag, Number, Colour };

// One option of a preset and the record field it fills, in the order presets are written.
struct FieldBinding
{
    OptionCode code;
    Kind kind;
    bool FilterParams::*flag;
    int32_t FilterParams::*number;
    int32_t lo;
    int32_t hi;
};

constexpr FieldBinding flag(const char (&code)[5], bool FilterParams::*field)
{
    return {optionCode(code), Kind::Flag, field, nullptr, 0, 0};
}

constexpr FieldBinding number(const char (&code)[5], int32_t FilterParams::*field, int32_t lo,
                              int32_t hi)
{
    return {optionCode(code), Kind::Number, nullptr, field, lo, hi};
}

// A field that presets clamp to the record's own range.
constexpr FieldBinding number(const char (&code)[5], int32_t FilterParams::*field)
{
    for (const FilterParamRange &range : kFilterParamRanges) {
        if (range.field == field)
            return number(code, field, range.lo, range.hi);
    }
    throw "field without a range"; // not a constant expression: fails the build
}

constexpr FieldBinding kFields[] = {
    flag("kAOI", &FilterParams::useInverting),
    number("kAOS", &FilterParams::sharpSigma),
    number("kAOA", &FilterParams::sharpAmount),
    number("kAOp", &FilterParams::sharpSaturation),
    number("kAOL", &FilterParams::darkLevel),
    number("kAOR", &FilterParams::fractalRadius),
    number("kAOd", &FilterParams::fineDetail),
    flag("kATI", &FilterParams::addUseInverting),
    number("kATS", &FilterParams::addSharpSigma),
    number("kATA", &FilterParams::addSharpAmount),
    number("kATL", &FilterParams::addDarkLevel),
    number("kATR", &FilterParams::addFractalRadius),
    number("kATd", &FilterParams::addFineDetail),
    number("kABr", &FilterParams::brightness),
    number("kACn", &FilterParams::contrast),
    number("kASt", &FilterParams::saturation),
    number("kACz", &FilterParams::colorizeAmount),
    {optionCode("kACv"), Kind::Colour, nullptr, nullptr, 0, 0},
    flag("kACi", &FilterParams::colorize),
    number("kAWS", &FilterParams::hueShiftLight),
    number("kABS", &FilterParams::hueShiftDark),
    number("kASH", &FilterParams::hueShiftTotal),
    number("kANA", &FilterParams::noiseAmount),
    number("kANS", &FilterParams::noiseSmooth),
    // The preset filler keeps its own, narrower angle range.
    number("kANG", &FilterParams::noiseAngle, -90, 90),
    number("kADR", &FilterParams::deformRefraction),
    number("kADW", &FilterParams::deformWavelen),
    number("kADS", &FilterParams::deformSeed),
};

} // namespace

PresetList loadBuiltinPresets(const QString& path, const XmlTools::PresetListReporter& report)
{
    registerPresetResources();

    PresetList list;
    {
        XmlTools::PresetsUI dialog;
        dialog.mode = kVyroMode;
        dialog.acceptUnknownMode = false;
        if (XmlTools::loadPresetList(dialog, path, report))
            list.swap(dialog.presets);
    }
    if (list.empty())
        list.push_back(paramsToPreset(FilterParams{}));
    return list;
}

const PresetList& builtinPresets()
{
    // Shared without a lock once built; the static's initialisation is the one guard.
    static const PresetList list = loadBuiltinPresets(kBuiltinPath);
    return list;
}

FilterParams presetToParams(const Preset& preset)
{
    FilterParams params;
    const XmlTools::OptionList& options = preset.options;
    for (const FieldBinding& field : kFields) {
        switch (field.kind) {
        case Kind::Flag:
            params.*field.flag = options.getBool(field.code, params.*field.flag);
            break;
        case Kind::Number:
            params.*field.number =
                std::clamp(options.getInt(field.code, params.*field.number), field.lo, field.hi);
            break;
        case Kind::Colour:
            params.colorizeColor = rgbStringToColor(
                options.getString(field.code, colorToRgbString(params.colorizeColor)));
            break;
        }
    }
    return params;
}

Preset paramsToPreset(const FilterParams& params)
{
    Preset preset;
    preset.name = QStringLiteral("Default");
    preset.version = QStringLiteral("1.1");
    for (const FieldBinding& field : kFields) {
        switch (field.kind) {
        case Kind::Flag:
            preset.options.setBool(field.code, params.*field.flag);
            break;
        case Kind::Number:
            preset.options.setInt(field.code, params.*field.number);
            break;
        case Kind::Colour:
            preset.options.setString(field.code, colorToRgbString(params.colorizeColor));
            break;
        }
    }
    return preset;
}

std::string presetChoiceString(const PresetList& list)
{
    std::string choices;
    choices.reserve(30 * list.size());
    choices += QCoreApplication::translate("VyroVideoPreset", "Custom").toStdString();
    for (const Preset& preset : list) {
        choices += '|';
        choices += preset.name.toStdString();
    }
    return choices;
}

QString colorToRgbString(const QColor& color)
{
    return QStringLiteral("RGB(%1/%2/%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

QColor rgbStringToColor(const QString& text)
{
    const QColor transparent(0, 0, 0, 0);
    const QString prefix = QStringLiteral("RGB(");
    if (!text.startsWith(prefix, Qt::CaseInsensitive) || !text.endsWith(QLatin1Char(')')))
        return transparent;

    const QStringList parts =
        text.mid(prefix.size(), text.size() - prefix.size() - 1).split(QLatin1Char('/'));
    if (parts.size() != 3 && parts.size() != 4)
        return transparent;

    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok, 10);
        rgb[i] = std::clamp(ok ? value : 0, 0, 255);
    }
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}

} // namespace Kesto
