/*
 * Converts between the effect's FilterParams record and the options of a preset, and holds the
 * built-in preset list. Both directions walk the rows of kFilterParamTable, where a member pointer
 * picks the field and its kind (flag, number or colour) and a code names the option. The built-in
 * list is loaded once through loadPresetList and then shared read-only; colours pass through
 * options as decimal text.
 */
#include "server/presets/presets.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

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

// An empty code marks a field that presets do not carry: presetToParams leaves it at its default
// and paramsToPreset writes no option for it.
bool storedInPresets(const FilterParamRow& row)
{
    return row.optionCode[0] != '\0';
}

// Where a row's field sits in a record; members lie in declaration order.
const char* fieldAddress(const FilterParams& p, const FilterParamRow& row)
{
    if (row.flag)
        return reinterpret_cast<const char*>(&(p.*row.flag));
    if (row.number)
        return reinterpret_cast<const char*>(&(p.*row.number));
    // Reached when flag and number are both null, so the row must then have its colour pointer
    // set.
    return reinterpret_cast<const char*>(&(p.*row.colour));
}

// The rows that presets store, in the order of their fields in the record, which is the
// order a preset lists its options in.
const std::vector<const FilterParamRow*>& rowsInRecordOrder()
{
    static const std::vector<const FilterParamRow*> rows = [] {
        std::vector<const FilterParamRow*> r;
        for (const FilterParamRow& row : kFilterParamTable) {
            if (storedInPresets(row))
                r.push_back(&row);
        }
        // This record only lends its addresses; no value is read from it. All comparisons must use
        // the same object, and std::less orders the pointers consistently where a plain < between
        // separate members need not.
        const FilterParams p;
        std::sort(r.begin(), r.end(), [&p](const FilterParamRow* x, const FilterParamRow* y) {
            return std::less<const char*>()(fieldAddress(p, *x), fieldAddress(p, *y));
        });
        return r;
    }();
    return rows;
}

} // namespace

PresetList loadBuiltinPresets(const QString& path, const XmlTools::PresetListReporter& report)
{
    // Must come before the load, since a ":/" path is found only once its resource is registered.
    registerPresetResources();

    PresetList list;
    {
        XmlTools::PresetsUI dialog;
        dialog.mode = kVyroMode;
        dialog.acceptUnknownMode = false;
        if (XmlTools::loadPresetList(dialog, path, report))
            list.swap(dialog.presets);
    }
    // Covers both a failed read and a readable list without presets, so callers always get at
    // least one entry.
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
    for (const FilterParamRow& row : kFilterParamTable) {
        if (!storedInPresets(row))
            continue;
        const OptionCode code = optionCode(row.optionCode);
        // Each getter receives the field's current value as its fallback, so a missing option
        // keeps the default. Numbers are clamped even then: with a range of 0 to 100, a stored 250
        // becomes 100.
        if (row.flag)
            params.*row.flag = options.getBool(code, params.*row.flag);
        else if (row.number)
            params.*row.number =
                std::clamp(options.getInt(code, params.*row.number), row.presetMin, row.presetMax);
        else if (row.colour)
            params.*row.colour =
                rgbStringToColor(options.getString(code, colorToRgbString(params.*row.colour)));
    }
    return params;
}

Preset paramsToPreset(const FilterParams& params)
{
    Preset preset;
    preset.name = QStringLiteral("Default");
    preset.version = QStringLiteral("1.1");
    for (const FilterParamRow* row : rowsInRecordOrder()) {
        const OptionCode code = optionCode(row->optionCode);
        if (row->flag)
            preset.options.setBool(code, params.*row->flag);
        else if (row->number)
            preset.options.setInt(code, params.*row->number);
        else if (row->colour)
            preset.options.setString(code, colorToRgbString(params.*row->colour));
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

// Alpha is not written, so a colour read back from this text is opaque.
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

    // Cuts out what lies between the brackets: "RGB(10/300/x)" has 13 characters, so 8 are taken
    // from position 4, giving "10", "300" and "x", which end as 10, 255 and 0.
    const QStringList parts =
        text.mid(prefix.size(), text.size() - prefix.size() - 1).split(QLatin1Char('/'));
    if (parts.size() != 3 && parts.size() != 4)
        return transparent;

    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // A number too large for int also fails here and becomes 0, not 255.
        const int value = parts[i].toInt(&ok, 10);
        rgb[i] = std::clamp(ok ? value : 0, 0, 255);
    }
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}

} // namespace Kesto
