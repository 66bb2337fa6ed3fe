#pragma once

#include <functional>

namespace Kesto {

// Calls body(lo, hi) on disjoint half-open sub-ranges that together cover [begin, end),
// on the process-wide job pool and on the calling thread, and returns when every call
// has returned. If calls throw, the first exception recorded is rethrown here, after
// all of them have finished.
//
// The range is cut into at most as many chunks as permitted threads: maxThreads when
// it is 1 to the hardware count, the hardware count otherwise (0 included). The calling
// thread is one of them and runs the last chunk itself. grain is the least worthwhile
// chunk length (0 counts as 1). A range no longer than grain, or one that makes a
// single chunk, runs directly in the caller without touching the pool; the empty range
// still calls body(begin, begin) once. A reversed range (end < begin) calls nothing.
//
// Lock rule: while it waits, the calling thread runs queued chunks of other loops, and
// chunks may run on any worker. Never hold a spin lock, or any lock that a body (this
// loop's or anyone else's) may take, across a call to parallelFor.
void parallelFor(unsigned begin, unsigned end, const std::function<void(unsigned, unsigned)> &body,
                 unsigned grain, unsigned maxThreads);

// Test seams: only tests call these.

// Runs the process-exit path of the global pool (waiting for loops in flight to
// finish) and then reopens the holder, so the next split loop builds a fresh pool and
// reads KESTO_OVERRIDE_THREADS again.
void resetJobsPoolForTesting();

} // namespace Kesto
