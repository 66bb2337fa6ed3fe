#include "VRPC/StreamCopy.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kesto::VRPC {

namespace {

// Payloads from this size on are streamed. Measured by round trips through a connection
// (bench/vrpc_bench.cpp, BM_VrpcStreamingStores against BM_VrpcPlainStores, 1 to 32 MB):
// with the two processes on different cores, streaming took 30-45 % less time from 1 to 4 MB
// and still won at 8 and 16 MB; the reader gained nothing from lines left dirty in the
// writer's cache. Only with both processes squeezed onto one free core did plain stores win,
// at 1 and 2 MB, by 6-19 % (0.02-0.06 ms a round trip); at 4 MB the two were about even. The
// cache sizes a machine reports do not tell these cases apart: a virtual machine may report
// its host's whole L3 (508 MB on the one measured, so glibc's memcpy streams only from 127 MB).
constexpr size_t kStreamFrom = size_t(1) << 20;

std::atomic<size_t> threshold{kStreamFrom};

} // namespace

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

void copy_for_peer(void* to, const void* from, size_t n)
{
    if (n >= threshold.load(std::memory_order_relaxed))
        stream_copy(to, from, n);
    else if (n > 0)
        std::memcpy(to, from, n);
}

size_t stream_threshold()
{
    return threshold.load(std::memory_order_relaxed);
}

void set_stream_threshold_for_testing(size_t bytes)
{
    threshold.store(bytes, std::memory_order_relaxed);
}

} // namespace Kesto::VRPC
