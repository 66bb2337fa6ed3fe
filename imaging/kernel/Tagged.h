#pragma once

#include <atomic>

namespace Kesto {

// An identity number drawn from one process-wide counter (first value 1). Every
// constructed object, copies included, draws a new one; assignment keeps the target's.
class Tagged {
public:
    Tagged()
        : tag_(nextTag())
    {
    }
    Tagged(const Tagged &)
        : tag_(nextTag())
    {
    }
    Tagged &operator=(const Tagged &) { return *this; }

    int tag() const { return tag_; }

    static int nextTag()
    {
        static std::atomic<int> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }

private:
    int tag_;
};

} // namespace Kesto
