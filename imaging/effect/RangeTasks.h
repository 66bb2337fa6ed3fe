#pragma once

#include <functional>

namespace Kesto {

// Splits [0, count) into consecutive ranges of at least minChunk items and runs
// body(begin, end) for each, on Qt's global thread pool while the caller waits. With one
// effect thread, or when the whole range fits one chunk, body runs once on the calling
// thread. The split depends on effectThreadCount(), so a body must give the same result
// for an item whichever range it falls into. Called from a slot of runSlots (or a range of
// this function), body runs once on the calling thread.
void runRangeTasks(int count, int minChunk, const std::function<void(int begin, int end)> &body);

// Runs body(slot) once for every slot in [0, workers) on Qt's global thread pool, the
// calling thread taking part, and returns when all have returned. With one slot, body(0)
// runs on the calling thread; called from a slot of another call, every slot runs on the
// calling thread, one after the other, so nested calls never wait for a busy pool. What
// the caller wrote before the call is visible to every slot, and what the slots wrote is
// visible to the caller afterwards, through atomics of our own, so a thread sanitizer sees
// the ordering without seeing into Qt.
void runSlots(int workers, const std::function<void(int slot)> &body);

} // namespace Kesto
