#pragma once

#include "imaging/effect/FilterParams.h"
#include "server/presets/options.h"
#include "server/presets/presetreader.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

namespace Kesto {

// The built-in presets, read from the compiled-in list on the first call and never changed
// afterwards; any thread may make the first call. When the list cannot be read it holds one
// preset "Default" with the record's defaults.
const XmlTools::PresetList& builtinPresets();

// What builtinPresets does with its resource, for any path: the presets of the list, or the
// one fallback preset when the file cannot be read or holds none.
XmlTools::PresetList loadBuiltinPresets(
    const QString& path, const XmlTools::PresetListReporter& report = XmlTools::showPresetListError);

// The record a preset stands for: the defaults, overwritten by each option the preset has,
// clamped to the field's range.
FilterParams presetToParams(const XmlTools::Preset& preset);

// A preset "Default" holding every field of the record.
XmlTools::Preset paramsToPreset(const FilterParams& params);

// The Preset parameter's value counts its choices from 1: value 1 is "Custom", for values
// that match no preset, and a value v >= kFirstPresetChoice is preset v - kFirstPresetChoice.
inline constexpr int32_t kFirstPresetChoice = 2;

// Choices of the Preset parameter as UTF-8: "Custom" (translated), then every preset name,
// separated by '|'.
std::string presetChoiceString(const XmlTools::PresetList& list);

// "RGB(r/g/b)" in decimal.
QString colorToRgbString(const QColor& color);

// The colour of a text "RGB(r/g/b)" (any letter case, an optional fourth part ignored), each
// part clamped to 0..255 and a part that is no number read as 0; any other text gives a fully
// transparent black.
QColor rgbStringToColor(const QString& text);

} // namespace Kesto
