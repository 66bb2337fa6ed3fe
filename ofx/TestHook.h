#pragma once

// A step that a test puts into the plug-in's work at a fixed point, to make an action
// throw or to hold a thread at that point. Empty in production, where reaching the point
// costs one atomic load.

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace Kesto::OFX {

class TestHook {
public:
    // An empty function removes the step.
    void set(std::function<void()> step)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        installed_ = bool(step);
        step_ = std::move(step);
    }

    // Runs the step, if any, on the calling thread, without holding the hook's lock.
    void run()
    {
        if (!installed_.load())
            return;
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            step = step_;
        }
        if (step)
            step();
    }

private:
    std::atomic<bool> installed_{false};
    std::mutex mutex_;
    std::function<void()> step_;
};

} // namespace Kesto::OFX
