// A preset list file: the preset list reader, then presetToParams for every preset read.

#include "imaging/effect/FilterParams.h"
#include "server/presets/presetreader.h"
#include "server/presets/presets.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Kesto;
using namespace Kesto::XmlTools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const PresetsUI ui;
    QByteArray content(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&content);
    if (!buffer.open(QIODevice::ReadOnly))
        std::abort();
    PresetListReader reader(ui.optionLibrary());
    PresetList list;
    int32_t mode = 0;
    reader.read(&buffer, list, mode, true, 0);
    // Whatever a file holds, the record of each preset is within its ranges.
    for (const Preset& preset : list) {
        const FilterParams params = presetToParams(preset);
        for (const FilterParamRange& range : kFilterParamRanges)
            if (params.*range.field < range.lo || params.*range.field > range.hi)
                std::abort();
        paramsToPreset(params);
    }
    return 0;
}
