/*
 * Compares two FilterParams records and collects the names of the fields that differ. The
 * comparison is generated from two macro lists, which a test can also expand for itself, for
 * instance to zero every number. A field in neither list goes unnoticed, except colorizeColor,
 * which is compared by hand.
 */
#pragma once

#include "imaging/effect/FilterParams.h"

#include <QColor>

#include <ostream>
#include <string>
#include <vector>

namespace Kesto::Testing {

// Applies X to each name with no separator, so X has to expand to a complete statement.
#define VYRO_FILTER_PARAMS_NUMBERS(X)                                                           \
    X(sharpSigma) X(sharpAmount) X(sharpSaturation) X(darkLevel) X(fractalRadius) X(fineDetail) \
    X(addSharpSigma) X(addSharpAmount) X(addDarkLevel) X(addFractalRadius) X(addFineDetail)    \
    X(brightness) X(contrast) X(saturation) X(colorizeAmount) X(hueShiftLight)                 \
    X(hueShiftDark) X(hueShiftTotal) X(noiseAmount) X(noiseSmooth) X(noiseAngle)               \
    X(deformRefraction) X(deformWavelen) X(deformSeed)

#define VYRO_FILTER_PARAMS_FLAGS(X) X(useInverting) X(addUseInverting) X(colorize)

// Names of the fields in which two records differ, colour compared with its alpha; empty when
// they are equal field by field.
inline std::vector<std::string> differingFields(const FilterParams& a, const FilterParams& b)
{
    // Filled in list order, numbers before flags, with the colour last.
    std::vector<std::string> names;
#define VYRO_COMPARE(field)                                                                     \
    if (a.field != b.field)                                                                     \
        names.push_back(#field);
    VYRO_FILTER_PARAMS_NUMBERS(VYRO_COMPARE)
    VYRO_FILTER_PARAMS_FLAGS(VYRO_COMPARE)
#undef VYRO_COMPARE
    if (a.colorizeColor.rgba() != b.colorizeColor.rgba())
        names.push_back("colorizeColor");
    return names;
}

} // namespace Kesto::Testing
