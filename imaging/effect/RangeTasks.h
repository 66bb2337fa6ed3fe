#pragma once

#include <functional>

namespace Kesto {

// Splits [0, count) into consecutive ranges of at least minChunk items and runs
// body(begin, end) for each, on Qt's global thread pool while the caller waits. With one
// effect thread, or when the whole range fits one chunk, body runs once on the calling
// thread. The split depends on effectThreadCount(), so a body must give the same result
// for an item whichever range it falls into.
void runRangeTasks(int count, int minChunk, const std::function<void(int begin, int end)> &body);

} // namespace Kesto
