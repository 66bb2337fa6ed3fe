#pragma once

namespace Kesto {

// Brackets the life of a pool worker and of every request the render server handles.
// Platforms that need per-thread set-up and tear-down (autorelease pools and the like)
// hook in here; on Linux there is nothing to do.
class ThreadScope {
public:
    ThreadScope();
    ~ThreadScope();

    ThreadScope(const ThreadScope &) = delete;
    ThreadScope &operator=(const ThreadScope &) = delete;
};

} // namespace Kesto
