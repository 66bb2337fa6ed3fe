#pragma once

namespace Kesto {

// Most workers the job pool ever runs, and so the most threads one loop is cut for.
inline constexpr unsigned kMaxPoolThreads = 16;

// The machine's thread count, capped at kMaxPoolThreads, computed once. A machine that
// reports 0 counts as 1, so every rule that divides by it still has a thread to count.
unsigned hardwareThreads();

// Test seams: only tests call these.

// Replaces std::thread::hardware_concurrency() for the rest of the process.
void setHardwareThreadsForTesting(unsigned reported);

} // namespace Kesto
