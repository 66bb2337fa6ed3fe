#pragma once

namespace Kesto::VRPC {

// A named counting semaphore around render requests. On this platform it holds no state
// and both operations do nothing; no caller relies on it for exclusion.
class FilterSemaphore {
public:
    FilterSemaphore(const char* /*name*/, int /*initialCount*/, int /*maximumCount*/) {}
    void acquire() {}
    void release() {}
};

} // namespace Kesto::VRPC
