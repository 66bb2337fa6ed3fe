#pragma once

#include <cstddef>

namespace Kesto {

// Writes count copies of the element at value (elementSize bytes) to dst.
void fillValues(void *dst, const void *value, int elementSize, std::size_t count);

// Fills count elements in each of rows rows, rowStep bytes apart.
void fillRows(void *dst, const void *value, int elementSize, int count, int rows, std::ptrdiff_t rowStep);

// Fills a width x height grid whose elements are elementStep bytes apart in a row and whose
// rows are rowStep bytes apart.
void fillStrided(void *dst, const void *value, int elementSize, int width, int height, std::ptrdiff_t elementStep,
                 std::ptrdiff_t rowStep);

} // namespace Kesto
