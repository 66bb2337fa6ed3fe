#pragma once

#include <cstddef>

namespace Kesto::VRPC {

// memcpy for a destination that another process reads next: the bytes go to memory with
// non-temporal stores instead of through this core's caches, so writing them neither reads
// the destination's lines in first nor pushes the writer's own data out of its caches. The
// stores are complete and ordered before it returns. The ranges must not overlap.
void stream_copy(void* to, const void* from, size_t n);

// Copies a payload into memory that another process reads next: with stream_copy from
// stream_threshold() bytes on, with memcpy below.
void copy_for_peer(void* to, const void* from, size_t n);
size_t stream_threshold();

// Test seam: only tests and benchmarks call this. Payloads of at least `bytes` are streamed
// (0: all of them, SIZE_MAX: none).
void set_stream_threshold_for_testing(size_t bytes);

} // namespace Kesto::VRPC
