#pragma once

#include "style/palette/ExtendedPalette.h"

#include <QPalette>

class QXmlStreamReader;

namespace Kesto::Style {

// Readers of the two palette files of a style ("Standard.palette", "Extended.palette").
// Both take the reader at the start of the document and a fallback: an ill-formed document
// gives the fallback back untouched, a document type other than "palette" throws
// std::runtime_error("Type of document is not a palette").
class PaletteReader
{
public:
    static QPalette readStandard(QXmlStreamReader& reader, const QPalette& fallback);
    static void readStandardColor(QXmlStreamReader& reader, QPalette& palette);

    static ExtendedPalette readExtended(QXmlStreamReader& reader, const ExtendedPalette& fallback);
    static void readExtendedColor(QXmlStreamReader& reader, ExtendedPalette& palette);
};

} // namespace Kesto::Style
