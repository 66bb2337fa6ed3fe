#pragma once

#include <cstddef>

namespace Kesto::DataStorage::simd {

// Converts the first (count / 16) * 16 elements of a contiguous run with SSE2 and
// returns how many it converted; 0 for a pair that has no kernel. Kernels exist for
// f32 -> u8, f32 -> u16, u16 -> u8, u8 -> u16, u8 -> f32 and u16 -> f32. Their results
// equal the scalar form except that f32 -> u8 / u16 round products half to even, and
// f32 -> u8 saturates products to the int16 range before keeping the low byte.
//
// With both pointers 16-byte aligned, the kernels with 8- or 16-bit results write with
// non-temporal stores (fenced before returning), so large conversions do not flush the
// cache; otherwise they use unaligned loads and stores.
std::size_t convertRun(int dstType, int srcType, void *dst, const void *src, std::size_t count);

} // namespace Kesto::DataStorage::simd
