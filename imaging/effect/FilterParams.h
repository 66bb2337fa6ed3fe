#pragma once

#include <QColor>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Kesto {

// Every setting of the Vyro effect, as the render server hands it to the imaging core.
// Every record is clamped with clampToRanges before it reaches the effect steps, which
// rely on the ranges and do not check again. A default-constructed record is the look of
// the first built-in preset, which is also where the parameters' defaults come from.
//
// Which parameter and which preset option carries each field, and the field's range, are
// in kFilterParamTable below.
struct FilterParams
{
    // Base group: glow pass 1 and the steps around it.
    bool useInverting = false;
    int32_t sharpSigma = 6;
    int32_t sharpAmount = 25;
    int32_t sharpSaturation = 20;
    int32_t darkLevel = 15;
    int32_t fractalRadius = 5;
    int32_t fineDetail = 10;

    // Additional group: glow pass 2. Its sharpen step has no colour boost.
    bool addUseInverting = false;
    int32_t addSharpSigma = 20;
    int32_t addSharpAmount = 25;
    int32_t addDarkLevel = 10;
    int32_t addFractalRadius = 3;
    int32_t addFineDetail = 15;

    // Tone and colour; the hue shifts are in degrees.
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t saturation = 0;
    int32_t colorizeAmount = 50;
    // Only red, green and blue are read, as numbers in [0, 1]; alpha is ignored.
    QColor colorizeColor = QColor(255, 255, 0);
    bool colorize = false;
    int32_t hueShiftLight = 0;
    int32_t hueShiftDark = 0;
    int32_t hueShiftTotal = 0;

    // Grain.
    int32_t noiseAmount = 0;
    int32_t noiseSmooth = 20;
    // Rotation in degrees: the Angle parameter's shown value plus 90 (its row's offset).
    int32_t noiseAngle = -45;

    // Deformation.
    int32_t deformRefraction = 0;
    int32_t deformWavelen = 15;
    int32_t deformSeed = 0;
};

// What a parameter definition is, and so how its value travels between the plug-in's
// values and the record.
enum class FilterParamKind : uint8_t {
    PresetChoice, // the built-in presets; fills no field
    StartGroup,
    EndGroup,
    Flag, // check box, a bool field
    Number, // slider, an int32 field
    Angle, // angle, an int32 field holding the shown value plus the row's offset
    Colour, // colour as 0xAARRGGBB (alpha always opaque), a QColor field
    Button, // fills no field
};

// The source text of a display name and its disambiguation, translated in the context
// kFilterParamContext. Rows mark their texts for lupdate where they are written.
struct FilterParamName
{
    constexpr FilterParamName() = default;
    constexpr FilterParamName(const char *text, const char *comment = nullptr)
        : source(text)
        , disambiguation(comment)
    {
    }

    const char *source = nullptr;
    const char *disambiguation = nullptr;
};

inline constexpr char kFilterParamContext[] = "VyroVideo";

// One parameter of the effect: its definition for the plug-in, the record field it fills
// and the preset option that stores it. Numbers and the angle have three ranges: the one
// the user sees (shownMin..shownMax), the record's (the shown one moved by offset), and
// the one preset files are clamped to (presetMin..presetMax, record terms).
struct FilterParamRow
{
    int32_t id = 0;
    FilterParamKind kind = FilterParamKind::StartGroup;
    FilterParamName name;
    char optionCode[5] = {}; // four characters; empty for rows that presets do not store
    bool FilterParams::*flag = nullptr;
    int32_t FilterParams::*number = nullptr; // numbers and the angle
    QColor FilterParams::*colour = nullptr;
    int32_t shownMin = 0;
    int32_t shownMax = 0;
    int32_t offset = 0; // record value = shown value + offset
    int32_t presetMin = 0;
    int32_t presetMax = 0;
    // The parameter has no effect while the one with this id is 0 or off (or has no effect
    // itself); 0 when it always has one. Records that differ only in such parameters give
    // the same picture.
    int32_t dependsOn = 0;

    constexpr int32_t recordMin() const { return shownMin + offset; }
    constexpr int32_t recordMax() const { return shownMax + offset; }
    constexpr bool hasField() const { return flag || number || colour; }

    static constexpr FilterParamRow presetChoice(int32_t id, FilterParamName name)
    {
        return plain(id, FilterParamKind::PresetChoice, name);
    }
    static constexpr FilterParamRow group(int32_t id, FilterParamName name)
    {
        return plain(id, FilterParamKind::StartGroup, name);
    }
    static constexpr FilterParamRow groupEnd(int32_t id)
    {
        return plain(id, FilterParamKind::EndGroup, {});
    }
    static constexpr FilterParamRow button(int32_t id, FilterParamName name)
    {
        return plain(id, FilterParamKind::Button, name);
    }
    static constexpr FilterParamRow checkbox(int32_t id, FilterParamName name,
                                             const char (&code)[5], bool FilterParams::*field)
    {
        FilterParamRow row = stored(id, FilterParamKind::Flag, name, code);
        row.flag = field;
        return row;
    }
    static constexpr FilterParamRow slider(int32_t id, FilterParamName name, const char (&code)[5],
                                           int32_t FilterParams::*field, int32_t min, int32_t max)
    {
        return ranged(id, FilterParamKind::Number, name, code, field, min, max);
    }
    static constexpr FilterParamRow angle(int32_t id, FilterParamName name, const char (&code)[5],
                                          int32_t FilterParams::*field, int32_t min, int32_t max)
    {
        return ranged(id, FilterParamKind::Angle, name, code, field, min, max);
    }
    static constexpr FilterParamRow color(int32_t id, FilterParamName name, const char (&code)[5],
                                          QColor FilterParams::*field)
    {
        FilterParamRow row = stored(id, FilterParamKind::Colour, name, code);
        row.colour = field;
        return row;
    }

    // The record holds the shown value plus this; presets store the record's form.
    constexpr FilterParamRow storedPlus(int32_t recordOffset) const
    {
        FilterParamRow row = *this;
        row.offset = recordOffset;
        row.presetMin = shownMin + recordOffset;
        row.presetMax = shownMax + recordOffset;
        return row;
    }
    // Preset files are clamped to this narrower range, in record terms.
    constexpr FilterParamRow presetRange(int32_t min, int32_t max) const
    {
        FilterParamRow row = *this;
        row.presetMin = min;
        row.presetMax = max;
        return row;
    }
    constexpr FilterParamRow dependingOn(int32_t id) const
    {
        FilterParamRow row = *this;
        row.dependsOn = id;
        return row;
    }

private:
    static constexpr FilterParamRow plain(int32_t id, FilterParamKind kind, FilterParamName name)
    {
        FilterParamRow row;
        row.id = id;
        row.kind = kind;
        row.name = name;
        return row;
    }
    static constexpr FilterParamRow stored(int32_t id, FilterParamKind kind, FilterParamName name,
                                           const char (&code)[5])
    {
        FilterParamRow row = plain(id, kind, name);
        for (std::size_t i = 0; i < 4; ++i)
            row.optionCode[i] = code[i];
        return row;
    }
    static constexpr FilterParamRow ranged(int32_t id, FilterParamKind kind, FilterParamName name,
                                           const char (&code)[5], int32_t FilterParams::*field,
                                           int32_t min, int32_t max)
    {
        FilterParamRow row = stored(id, kind, name, code);
        row.number = field;
        row.shownMin = row.presetMin = min;
        row.shownMax = row.presetMax = max;
        return row;
    }
};

// The effect's parameters in the order their definitions are sent to the plug-in; every
// group is closed by the end marker that follows its last parameter. The host knows a
// parameter by its id ("P_" + id), so ids never change and a new parameter takes a new
// one, wherever its row stands. Adding a parameter: a field in FilterParams, a row here,
// and its translations.
inline constexpr FilterParamRow kFilterParamTable[] = {
    FilterParamRow::presetChoice(1, QT_TRANSLATE_NOOP("VyroVideo", "Preset")),

    FilterParamRow::group(2, QT_TRANSLATE_NOOP("VyroVideo", "Base")),
    FilterParamRow::checkbox(3, QT_TRANSLATE_NOOP("VyroVideo", "Use Inverting"), "kAOI",
                             &FilterParams::useInverting),
    FilterParamRow::slider(4, QT_TRANSLATE_NOOP("VyroVideo", "Sharp Sigma"), "kAOS",
                           &FilterParams::sharpSigma, 1, 100),
    FilterParamRow::slider(5, QT_TRANSLATE_NOOP("VyroVideo", "Sharp Amount"), "kAOA",
                           &FilterParams::sharpAmount, 0, 100),
    FilterParamRow::slider(6, QT_TRANSLATE_NOOP("VyroVideo", "Sharp Saturation"), "kAOp",
                           &FilterParams::sharpSaturation, 0, 100),
    FilterParamRow::slider(7, QT_TRANSLATE_NOOP("VyroVideo", "Dark Level"), "kAOL",
                           &FilterParams::darkLevel, 0, 100),
    FilterParamRow::slider(8, QT_TRANSLATE_NOOP("VyroVideo", "Fractal Radius"), "kAOR",
                           &FilterParams::fractalRadius, 2, 25),
    FilterParamRow::slider(9, QT_TRANSLATE_NOOP("VyroVideo", "Fine Detail"), "kAOd",
                           &FilterParams::fineDetail, 0, 100),
    FilterParamRow::groupEnd(10),

    FilterParamRow::group(11, QT_TRANSLATE_NOOP("VyroVideo", "Additional")),
    FilterParamRow::checkbox(12, QT_TRANSLATE_NOOP3("VyroVideo", "Use Inverting", "Additional"),
                             "kATI", &FilterParams::addUseInverting),
    FilterParamRow::slider(13, QT_TRANSLATE_NOOP3("VyroVideo", "Sharp Sigma", "Additional"), "kATS",
                           &FilterParams::addSharpSigma, 1, 100),
    FilterParamRow::slider(14, QT_TRANSLATE_NOOP3("VyroVideo", "Sharp Amount", "Additional"),
                           "kATA", &FilterParams::addSharpAmount, 0, 100),
    FilterParamRow::slider(15, QT_TRANSLATE_NOOP3("VyroVideo", "Dark Level", "Additional"), "kATL",
                           &FilterParams::addDarkLevel, 0, 100),
    FilterParamRow::slider(16, QT_TRANSLATE_NOOP3("VyroVideo", "Fractal Radius", "Additional"),
                           "kATR", &FilterParams::addFractalRadius, 2, 25),
    FilterParamRow::slider(17, QT_TRANSLATE_NOOP3("VyroVideo", "Fine Detail", "Additional"), "kATd",
                           &FilterParams::addFineDetail, 0, 100),
    FilterParamRow::groupEnd(18),

    FilterParamRow::group(19, QT_TRANSLATE_NOOP3("VyroVideo", "Correction", "tab name")),
    FilterParamRow::slider(20, QT_TRANSLATE_NOOP("VyroVideo", "Brightness"), "kABr",
                           &FilterParams::brightness, -100, 100),
    FilterParamRow::slider(21, QT_TRANSLATE_NOOP("VyroVideo", "Contrast"), "kACn",
                           &FilterParams::contrast, -100, 100),
    FilterParamRow::slider(22, QT_TRANSLATE_NOOP("VyroVideo", "Saturation"), "kASt",
                           &FilterParams::saturation, -100, 100),
    FilterParamRow::groupEnd(23),

    FilterParamRow::group(24, QT_TRANSLATE_NOOP("VyroVideo", "Colorization")),
    FilterParamRow::checkbox(25, QT_TRANSLATE_NOOP("VyroVideo", "Colorize"), "kACi",
                             &FilterParams::colorize),
    FilterParamRow::slider(26, QT_TRANSLATE_NOOP3("VyroVideo", "Amount", "Colorization"), "kACz",
                           &FilterParams::colorizeAmount, 1, 100)
        .dependingOn(25),
    FilterParamRow::color(27, QT_TRANSLATE_NOOP3("VyroVideo", "Color", "Colorization"), "kACv",
                          &FilterParams::colorizeColor)
        .dependingOn(25),
    FilterParamRow::groupEnd(28),

    FilterParamRow::group(29, QT_TRANSLATE_NOOP("VyroVideo", "Hue")),
    FilterParamRow::slider(30, QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue In Light"), "kAWS",
                           &FilterParams::hueShiftLight, -180, 180),
    FilterParamRow::slider(31, QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue In Dark"), "kABS",
                           &FilterParams::hueShiftDark, -180, 180),
    FilterParamRow::slider(32, QT_TRANSLATE_NOOP("VyroVideo", "Shift Hue Total"), "kASH",
                           &FilterParams::hueShiftTotal, -180, 180),
    FilterParamRow::groupEnd(33),

    FilterParamRow::group(34, QT_TRANSLATE_NOOP("VyroVideo", "Noise")),
    FilterParamRow::slider(35, QT_TRANSLATE_NOOP("VyroVideo", "Amount"), "kANA",
                           &FilterParams::noiseAmount, 0, 100),
    FilterParamRow::slider(36, QT_TRANSLATE_NOOP("VyroVideo", "Smooth"), "kANS",
                           &FilterParams::noiseSmooth, 0, 100)
        .dependingOn(35),
    // The host can show -180..180, so the record allows -90..270; presets are clamped to
    // -90..90, a shown angle of -180..0.
    FilterParamRow::angle(37, QT_TRANSLATE_NOOP("VyroVideo", "Angle"), "kANG",
                          &FilterParams::noiseAngle, -180, 180)
        .storedPlus(90)
        .presetRange(-90, 90)
        .dependingOn(36),
    FilterParamRow::groupEnd(38),

    FilterParamRow::group(39, QT_TRANSLATE_NOOP("VyroVideo", "Deformation")),
    FilterParamRow::slider(40, QT_TRANSLATE_NOOP("VyroVideo", "Refraction"), "kADR",
                           &FilterParams::deformRefraction, 0, 100),
    FilterParamRow::slider(41, QT_TRANSLATE_NOOP("VyroVideo", "Wavelen"), "kADW",
                           &FilterParams::deformWavelen, 5, 100)
        .dependingOn(40),
    FilterParamRow::slider(42, QT_TRANSLATE_NOOP("VyroVideo", "Random Seed"), "kADS",
                           &FilterParams::deformSeed, 0, 9999)
        .dependingOn(40),
    FilterParamRow::button(43, QT_TRANSLATE_NOOP("VyroVideo", "Random Seed")),
    FilterParamRow::groupEnd(44),
};

inline constexpr std::size_t kFilterParamCount = std::size(kFilterParamTable);

// The index of an id's row in the table; kFilterParamCount when there is none. Compile-time
// checks use indices: sanitizer builds cannot evaluate comparisons of row pointers there.
constexpr std::size_t filterParamIndex(int32_t id)
{
    for (std::size_t i = 0; i < kFilterParamCount; ++i) {
        if (kFilterParamTable[i].id == id)
            return i;
    }
    return kFilterParamCount;
}

// The row of an id, or null.
constexpr const FilterParamRow *filterParamRow(int32_t id)
{
    const std::size_t i = filterParamIndex(id);
    return i < kFilterParamCount ? &kFilterParamTable[i] : nullptr;
}

constexpr int32_t maxFilterParamId()
{
    int32_t max = 0;
    for (const FilterParamRow &row : kFilterParamTable)
        max = std::max(max, row.id);
    return max;
}

// The id of the parameter that fills an integer field; 0 when none does.
constexpr int32_t filterParamId(int32_t FilterParams::*field)
{
    for (const FilterParamRow &row : kFilterParamTable) {
        if (row.number == field)
            return row.id;
    }
    return 0;
}

namespace FilterParamTableDetail {

constexpr bool idsUnique()
{
    for (std::size_t i = 0; i < kFilterParamCount; ++i) {
        const int32_t id = kFilterParamTable[i].id;
        if (id <= 0 || filterParamIndex(id) != i)
            return false;
    }
    return true;
}

// Every dependency names a parameter with a field whose row stands earlier, so there are no
// cycles; presets never store a value that the record's range would change.
constexpr bool rowsConsistent()
{
    for (std::size_t i = 0; i < kFilterParamCount; ++i) {
        const FilterParamRow &row = kFilterParamTable[i];
        if (row.dependsOn != 0) {
            const std::size_t gate = filterParamIndex(row.dependsOn);
            if (gate >= i || !kFilterParamTable[gate].hasField())
                return false;
        }
        if (row.number
            && (row.presetMin < row.recordMin() || row.presetMax > row.recordMax()
                || row.presetMin > row.presetMax))
            return false;
    }
    return true;
}

constexpr std::size_t numberCount()
{
    std::size_t count = 0;
    for (const FilterParamRow &row : kFilterParamTable)
        count += row.number ? 1 : 0;
    return count;
}

} // namespace FilterParamTableDetail

static_assert(FilterParamTableDetail::idsUnique(), "parameter ids must be positive and unique");
static_assert(FilterParamTableDetail::rowsConsistent(), "inconsistent parameter row");

// The record's range of one integer field. The flags and the colour have none.
struct FilterParamRange
{
    int32_t FilterParams::*field;
    int32_t lo;
    int32_t hi;
};

namespace FilterParamTableDetail {

constexpr auto makeRanges()
{
    std::array<FilterParamRange, numberCount()> ranges {};
    std::size_t i = 0;
    for (const FilterParamRow &row : kFilterParamTable) {
        if (row.number)
            ranges[i++] = {row.number, row.recordMin(), row.recordMax()};
    }
    return ranges;
}

} // namespace FilterParamTableDetail

// Every integer field of FilterParams with the record's range, in table order (which is also
// the record's order): what the effect takes from the parameter table.
inline constexpr auto kFilterParamRanges = FilterParamTableDetail::makeRanges();

// Brings every integer field into its range; the flags and the colour are left alone.
// Out-of-range values reach the record from host parameters, from parameters missing in a
// request (read as 0) and from preset files; the steps divide by some fields and size
// blurs by others, so no record may reach them unclamped. Idempotent.
inline void clampToRanges(FilterParams &params)
{
    for (const FilterParamRange &range : kFilterParamRanges)
        params.*range.field = std::clamp(params.*range.field, range.lo, range.hi);
}

} // namespace Kesto
