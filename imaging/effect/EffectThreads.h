#pragma once

namespace Kesto {

// Number of threads the effect's parallel task lists are sized for: the ideal thread
// count of the machine unless a test or benchmark has overridden it.
int effectThreadCount();

// Test seams: only tests (and benchmarks) call these.

// Overrides effectThreadCount(); 0 returns to the automatic count. Qt ignores the CPU
// affinity mask, so there is no other way to exercise the single-thread path on a
// multi-core machine.
void setEffectThreadCountForTesting(int n);

} // namespace Kesto
