/*
 * Converts runs of pixel elements between 8-bit, 16-bit and float types, sixteen at a time with
 * SSE2. convertRun picks a kernel from the pair of types, and run picks its aligned or unaligned
 * instance from the two addresses. A kernel handles whole blocks of sixteen and returns how many
 * elements that was, so the tail stays with the caller. Kernels with integer results end with a
 * fence because their aligned form streams; those with float results use ordinary stores and need
 * none.
 */
#include "imaging/datastorage/SimdConvert.h"

#include <emmintrin.h>

#include <cstdint>

#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/ScalarConvert.h"

namespace Kesto::DataStorage::simd {

namespace {

// The aligned form faults on an address that is not a multiple of 16, so Aligned may be true only
// after the check in run.
template <bool Aligned>
__m128i loadInt(const void *p)
{
    const auto *q = static_cast<const __m128i *>(p);
    return Aligned ? _mm_load_si128(q) : _mm_loadu_si128(q);
}

template <bool Aligned>
__m128 loadFloat(const float *p)
{
    return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
}

// Integer results: streamed when aligned, they are not read back soon.
template <bool Aligned>
void storeInt(void *p, __m128i v)
{
    auto *q = static_cast<__m128i *>(p);
    if (Aligned)
        _mm_stream_si128(q, v);
    else
        _mm_storeu_si128(q, v);
}

template <bool Aligned>
void storeFloat(float *p, __m128 v)
{
    // Unlike storeInt this goes through the cache even when aligned, which is why the float
    // kernels return without finishStreaming.
    if (Aligned)
        _mm_store_ps(p, v);
    else
        _mm_storeu_ps(p, v);
}

// Streaming stores are weakly ordered; the storage publishes tiles with release
// stores, which do not order them, so fence before anyone can see the data.
template <bool Aligned>
void finishStreaming()
{
    if (Aligned)
        _mm_sfence();
}

// cvtps rounds half to even (the default MXCSR mode) and gives 0x80000000 for NaN,
// infinities and out-of-range products.
template <bool Aligned>
__m128i scaledToInt(const float *p, __m128 scale)
{
    return _mm_cvtps_epi32(_mm_mul_ps(loadFloat<Aligned>(p), scale));
}

// Keeps the low 16 bits of each int32, sign-extended so that the saturating pack
// below passes them unchanged (SSE2 has no byte shuffle).
inline __m128i low16(__m128i v)
{
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// The int32 products are packed to int16 with saturation, then masked to the low byte, so values
// outside [0, 1] wrap: 2.0 gives 510 = 0x1FE and stores 254, and -1.0 gives -255 = 0xFF01 and
// stores 1. NaN becomes 0x80000000, saturates to 0x8000 and stores 0.
template <bool Aligned>
std::size_t f32ToU8(std::uint8_t *d, const float *s, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    // Rounds down to a multiple of 16: for n = 37 the loop converts 32 elements and reports 32;
    // below 16 it converts none and returns 0.
    const std::size_t m = n & ~std::size_t(15);
    for (std::size_t i = 0; i < m; i += 16) {
        const __m128i a = scaledToInt<Aligned>(s + i, scale);
        const __m128i b = scaledToInt<Aligned>(s + i + 4, scale);
        const __m128i c = scaledToInt<Aligned>(s + i + 8, scale);
        const __m128i e = scaledToInt<Aligned>(s + i + 12, scale);
        // The mask must come before the unsigned pack below, which would otherwise clamp 510 to
        // 255 instead of keeping its low byte.
        const __m128i lo = _mm_and_si128(_mm_packs_epi32(a, b), lowByte);
        const __m128i hi = _mm_and_si128(_mm_packs_epi32(c, e), lowByte);
        storeInt<Aligned>(d + i, _mm_packus_epi16(lo, hi));
    }
    finishStreaming<Aligned>();
    return m;
}

template <bool Aligned>
std::size_t f32ToU16(std::uint16_t *d, const float *s, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(65535.0f);
    const std::size_t m = n & ~std::size_t(15);
    for (std::size_t i = 0; i < m; i += 16) {
        // Without low16 the signed pack would clamp 65535 to 32767. With it, 65535 becomes -1,
        // which packs to 0xFFFF, and 2.0 (131070 = 0x1FFFE) wraps to 65534.
        const __m128i a = low16(scaledToInt<Aligned>(s + i, scale));
        const __m128i b = low16(scaledToInt<Aligned>(s + i + 4, scale));
        const __m128i c = low16(scaledToInt<Aligned>(s + i + 8, scale));
        const __m128i e = low16(scaledToInt<Aligned>(s + i + 12, scale));
        storeInt<Aligned>(d + i, _mm_packs_epi32(a, b));
        storeInt<Aligned>(d + i + 8, _mm_packs_epi32(c, e));
    }
    finishStreaming<Aligned>();
    return m;
}

// (x + 127) / 257 as ((min(x + 127, 65535) * 65281) >> 16) >> 8, equal for every x.
inline __m128i u16ToU8Lanes(__m128i x)
{
    // The saturating add stands for the min: x = 65535 stays 65535 instead of wrapping to 126, and
    // the result is 255. Around the first step, x = 129 gives 256, a high half of 255 and the
    // result 0, while x = 130 gives 257, a high half of 256 and the result 1.
    const __m128i t = _mm_adds_epu16(x, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(65281))), 8);
}

template <bool Aligned>
std::size_t u16ToU8(std::uint8_t *d, const std::uint16_t *s, std::size_t n)
{
    const std::size_t m = n & ~std::size_t(15);
    for (std::size_t i = 0; i < m; i += 16) {
        const __m128i lo = u16ToU8Lanes(loadInt<Aligned>(s + i));
        const __m128i hi = u16ToU8Lanes(loadInt<Aligned>(s + i + 8));
        // Both halves hold lanes of at most 255, so the saturating pack changes no value.
        storeInt<Aligned>(d + i, _mm_packus_epi16(lo, hi));
    }
    finishStreaming<Aligned>();
    return m;
}

template <bool Aligned>
std::size_t u8ToU16(std::uint16_t *d, const std::uint8_t *s, std::size_t n)
{
    const std::size_t m = n & ~std::size_t(15);
    // Sixteen elements are 16 source bytes and 32 destination bytes, so pointers that start
    // aligned stay aligned for the whole loop. The same holds for the other element sizes in this
    // file.
    for (std::size_t i = 0; i < m; i += 16) {
        const __m128i x = loadInt<Aligned>(s + i);
        // Interleaving a byte with itself is x * 257.
        storeInt<Aligned>(d + i, _mm_unpacklo_epi8(x, x));
        storeInt<Aligned>(d + i + 8, _mm_unpackhi_epi8(x, x));
    }
    finishStreaming<Aligned>();
    return m;
}

inline __m128 u32ToScaledFloat(__m128i x, __m128 scale)
{
    // The conversion reads x as signed, which is fine for the zero-extended 16-bit values passed
    // here. They are exact in a float, so the multiplication is the one step that rounds, as in
    // the scalar form.
    return _mm_mul_ps(_mm_cvtepi32_ps(x), scale);
}

// Widens sixteen 16-bit lanes (eight in lo, eight in hi) to floats times scale.
template <bool Aligned>
void storeScaled16(float *d, __m128i lo, __m128i hi, __m128 scale)
{
    // Interleaving with zero extends without sign, so 0xFFFF becomes 65535 and not -1.
    const __m128i zero = _mm_setzero_si128();
    storeFloat<Aligned>(d, u32ToScaledFloat(_mm_unpacklo_epi16(lo, zero), scale));
    storeFloat<Aligned>(d + 4, u32ToScaledFloat(_mm_unpackhi_epi16(lo, zero), scale));
    storeFloat<Aligned>(d + 8, u32ToScaledFloat(_mm_unpacklo_epi16(hi, zero), scale));
    storeFloat<Aligned>(d + 12, u32ToScaledFloat(_mm_unpackhi_epi16(hi, zero), scale));
}

template <bool Aligned>
std::size_t u8ToF32(float *d, const std::uint8_t *s, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(scalar::kInv255f);
    const __m128i zero = _mm_setzero_si128();
    const std::size_t m = n & ~std::size_t(15);
    for (std::size_t i = 0; i < m; i += 16) {
        const __m128i x = loadInt<Aligned>(s + i);
        // Bytes are widened to 16 bits here and to 32 bits in storeScaled16; the low half comes
        // first, which keeps the element order.
        storeScaled16<Aligned>(d + i, _mm_unpacklo_epi8(x, zero), _mm_unpackhi_epi8(x, zero), scale);
    }
    return m;
}

template <bool Aligned>
std::size_t u16ToF32(float *d, const std::uint16_t *s, std::size_t n)
{
    const __m128 scale = _mm_set1_ps(scalar::kInv65535f);
    const std::size_t m = n & ~std::size_t(15);
    for (std::size_t i = 0; i < m; i += 16)
        storeScaled16<Aligned>(d + i, loadInt<Aligned>(s + i), loadInt<Aligned>(s + i + 8), scale);
    return m;
}

template <class D, class S>
using Kernel = std::size_t (*)(D *, const S *, std::size_t);

// Both instances of a kernel have the same signature, so the choice is made once per run and the
// loops carry no alignment test.
template <class D, class S>
std::size_t run(Kernel<D, S> aligned, Kernel<D, S> unaligned, void *dst, const void *src,
                std::size_t count)
{
    // A low bit set in either address survives the OR, so one misaligned pointer sends the whole
    // run to the unaligned form. No leading elements are converted separately to reach alignment.
    const bool bothAligned = ((reinterpret_cast<std::uintptr_t>(dst) | reinterpret_cast<std::uintptr_t>(src)) & 15) == 0;
    return (bothAligned ? aligned : unaligned)(static_cast<D *>(dst), static_cast<const S *>(src), count);
}

} // namespace

// The type codes decide how the untyped pointers are read, so they must match the buffers. Equal
// types and pairs not listed fall through to 0, which tells the caller that nothing was written.
std::size_t convertRun(int dstType, int srcType, void *dst, const void *src, std::size_t count)
{
    if (srcType == kTypeF32 && dstType == kTypeU8)
        return run<std::uint8_t, float>(f32ToU8<true>, f32ToU8<false>, dst, src, count);
    if (srcType == kTypeF32 && dstType == kTypeU16)
        return run<std::uint16_t, float>(f32ToU16<true>, f32ToU16<false>, dst, src, count);
    if (srcType == kTypeU16 && dstType == kTypeU8)
        return run<std::uint8_t, std::uint16_t>(u16ToU8<true>, u16ToU8<false>, dst, src, count);
    if (srcType == kTypeU8 && dstType == kTypeU16)
        return run<std::uint16_t, std::uint8_t>(u8ToU16<true>, u8ToU16<false>, dst, src, count);
    if (srcType == kTypeU8 && dstType == kTypeF32)
        return run<float, std::uint8_t>(u8ToF32<true>, u8ToF32<false>, dst, src, count);
    if (srcType == kTypeU16 && dstType == kTypeF32)
        return run<float, std::uint16_t>(u16ToF32<true>, u16ToF32<false>, dst, src, count);
    return 0;
}

} // namespace Kesto::DataStorage::simd
