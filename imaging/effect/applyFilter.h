#pragma once

#include "imaging/effect/FilterParams.h"

#include <cstdint>

namespace Kesto {

// Filters one frame with every setting of params. src and dst hold width x height pixels
// of four 8-bit samples (alpha, red, green, blue), rows srcRowBytes and dstRowBytes
// apart; the bytes past width x 4 in each row are neither read nor written. src may be
// dst: the frame is read whole before anything is written.
//
// Returns false, with dst untouched, for a null buffer, a frame smaller than 10 x 10, a
// frame too large for the effect's buffers (rotation square above 2^31 - 1 elements)
// or row bytes below width x 4. params is clamped to its ranges first, so any record is
// safe. Allocation failures throw std::bad_alloc or std::length_error; dst is then not
// written either.
bool applyFilter(int width, int height, const std::uint8_t *src, int srcRowBytes, std::uint8_t *dst,
                 int dstRowBytes, const FilterParams &params);

} // namespace Kesto
