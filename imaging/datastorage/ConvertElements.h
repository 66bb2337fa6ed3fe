#pragma once

namespace Kesto::DataStorage {

// Converts count contiguous elements from srcType to dstType (element type codes, see
// ElementType.h). Numeric types map their ranges onto [0, 1]; opaque types copy only
// to the same type. Returns false, logs a critical line on "lib.ds" and writes nothing
// for an unsupported pair; true otherwise, also for count <= 0.
bool convertElements(void *dst, const void *src, int dstType, int srcType, int count);

// Converts rows rows of width elements: element i of row r is read at
// src + r * srcRowStride + i * srcStep and written at dst + r * dstRowStride + i * dstStep
// (all in bytes). Results and failure as convertElements. Rows that are contiguous on
// both sides are converted as one run; a strided side is converted element by element
// with the scalar form.
bool convertElements2D(void *dst, const void *src, int dstType, int srcType, int width, int rows,
                       int dstStep, int srcStep, int dstRowStride, int srcRowStride);

// Test seams: only tests call these.

// Makes every conversion take the scalar form, for comparing it with the vector one.
void forceScalarConversionForTesting(bool force);

} // namespace Kesto::DataStorage
