#include "VRPC/StreamCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kesto::VRPC {

void stream_copy(void* to, const void* from, size_t n)
{
    if (n == 0)
        return; // either pointer may then be null, which memcpy does not allow
#if defined(__SSE2__)
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    // Streaming stores need a 16-byte aligned destination; the source may lie anywhere.
    const size_t head = std::min(n, size_t(-reinterpret_cast<uintptr_t>(d) & 15));
    std::memcpy(d, s, head);
    d += head;
    s += head;
    n -= head;
    for (; n >= 64; n -= 64, d += 64, s += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    }
    std::memcpy(d, s, n);
    // Streaming stores are weakly ordered: whatever signals the reader must come after them.
    _mm_sfence();
#else
    std::memcpy(to, from, n);
#endif
}

} // namespace Kesto::VRPC
