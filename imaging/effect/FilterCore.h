#pragma once

#include "imaging/effect/FilterParams.h"
#include "imaging/kernel/Geometry.h"

namespace Kesto {

namespace DataStorage {
class PixelPlane;
}

// The Vyro effect on pixel planes: reads channels 13, 2, 3 and 4 of src and writes dst's
// (channels 2, 3 and 4 must be 8-bit; 13 may be absent). rect must be (0, 0) to dst's
// size and src must have that size too.
//
// Returns false with dst untouched for a destination whose colour channels are not 8-bit,
// a rectangle or source that does not match dst, or a frame too large for the effect's
// buffers. Otherwise the destination's alpha is written first (src's alpha, or opaque
// when src has none; false for an alpha type that cannot be made opaque), and a frame
// smaller than 10 x 10 then ends the call with false. params is clamped to its ranges.
// Allocation failures throw std::bad_alloc or std::length_error.
bool FilterCore(const FilterParams &params, const Detail::RectT<int> &rect,
                DataStorage::PixelPlane &src, DataStorage::PixelPlane &dst);

} // namespace Kesto
