// A style's palette files: the same document through the standard and the extended reader.

#include "style/palette/PaletteReader.h"

#include <QApplication>
#include <QByteArray>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace Kesto::Style;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The palettes are read inside a running application, as the styles do.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_palette";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), int(size));
    try {
        QXmlStreamReader reader(content);
        PaletteReader::readStandard(reader, QPalette());
    } catch (const std::runtime_error&) {
        // A document of another type: the caller's to report.
    }
    try {
        QXmlStreamReader reader(content);
        ExtendedPalette fallback;
        PaletteReader::readExtended(reader, fallback);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
