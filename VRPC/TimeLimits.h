#pragma once

#include <chrono>

namespace Kesto::VRPC {

// The waits of a VRPC connection. Production always runs with the defaults; tests shorten
// them so that time-outs, the watchdog and the eraser can be exercised quickly.
struct TimeLimits {
    std::chrono::milliseconds slot{60000};        // waiting for a free slot or a message
    std::chrono::milliseconds watchdog{3000};     // the slave's check of its parent
    std::chrono::milliseconds slice{5000};        // a no-limit sync wait checks its peer this often
    std::chrono::milliseconds eraser{10000};      // how long a file removal is retried
    std::chrono::milliseconds eraserRetry{500};   // pause between removal retries
    std::chrono::milliseconds syncSecond{1000};   // one "second" of a sync send's limit
};

TimeLimits time_limits();

// Test seams: only tests call these.

void set_time_limits_for_testing(const TimeLimits& limits);

} // namespace Kesto::VRPC
