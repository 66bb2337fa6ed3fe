#include "imaging/effect/RangeTasks.h"

#include "imaging/effect/EffectThreads.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesto {

void runRangeTasks(int count, int minChunk, const std::function<void(int, int)> &body)
{
    if (count <= 0)
        return;
    const int threads = effectThreadCount();
    minChunk = std::max(minChunk, 1);
    if (threads < 2 || count <= minChunk) {
        body(0, count);
        return;
    }
    // Two ranges per thread even out uneven ranges without many small tasks.
    const int ranges = 2 * threads;
    const int chunk = std::max(minChunk, (count + ranges - 1) / ranges);
    const int tasks = int((std::int64_t(count) + chunk - 1) / chunk);
    std::atomic<int> next {0};
    runSlots(std::min(tasks, threads), [&](int) {
        for (int t = next.fetch_add(1, std::memory_order_relaxed); t < tasks;
             t = next.fetch_add(1, std::memory_order_relaxed)) {
            const std::int64_t b = std::int64_t(t) * chunk;
            body(int(b), int(std::min<std::int64_t>(count, b + chunk)));
        }
    });
}

void runSlots(int workers, const std::function<void(int)> &body)
{
    if (workers <= 1) {
        if (workers == 1)
            body(0);
        return;
    }
    std::vector<int> ids(std::size_t(workers), 0);
    for (int s = 0; s < workers; ++s)
        ids[std::size_t(s)] = s;
    std::atomic<int> published {0};
    std::atomic<int> finished {0};
    published.store(1, std::memory_order_release);
    QtConcurrent::blockingMap(ids, [&](int slot) {
        (void)published.load(std::memory_order_acquire);
        body(slot);
        finished.fetch_add(1, std::memory_order_acq_rel);
    });
    (void)finished.load(std::memory_order_acquire);
}

} // namespace Kesto
