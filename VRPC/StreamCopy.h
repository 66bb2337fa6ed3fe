#pragma once

#include <cstddef>

namespace Kesto::VRPC {

// memcpy for a destination that another process reads next: the bytes go to memory with
// non-temporal stores instead of through this core's caches, so writing them neither reads
// the destination's lines in first nor pushes the writer's own data out of its caches. The
// stores are complete and ordered before it returns. The ranges must not overlap.
void stream_copy(void* to, const void* from, size_t n);

} // namespace Kesto::VRPC
