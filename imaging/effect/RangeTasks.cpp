#include "imaging/effect/RangeTasks.h"

#include "imaging/effect/EffectThreads.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesto {

namespace {

// The slot numbers that runSlots hands to Qt's map, made once: a map over them costs no
// allocation of ours and is safe to start from any thread, slots included.
constexpr int kTabledSlots = 256;

constexpr std::array<int, kTabledSlots> slotTable()
{
    std::array<int, kTabledSlots> ids {};
    for (int s = 0; s < kTabledSlots; ++s)
        ids[std::size_t(s)] = s;
    return ids;
}

constexpr std::array<int, kTabledSlots> kSlotIds = slotTable();

// Set while this thread runs a slot. A slot that splits work again runs it itself: the pool's
// threads may all be waiting in slots of their own, and Qt's map leaves a waiting thread
// idle, so a nested map could wait for a thread that never comes.
thread_local bool t_inSlot = false;

class InSlot
{
public:
    InSlot()
        : m_outer(t_inSlot)
    {
        t_inSlot = true;
    }
    ~InSlot() { t_inSlot = m_outer; }
    InSlot(const InSlot &) = delete;
    InSlot &operator=(const InSlot &) = delete;

private:
    bool m_outer;
};

} // namespace

void runRangeTasks(int count, int minChunk, const std::function<void(int, int)> &body)
{
    if (count <= 0)
        return;
    const int threads = effectThreadCount();
    minChunk = std::max(minChunk, 1);
    if (threads < 2 || count <= minChunk || t_inSlot) {
        body(0, count);
        return;
    }
    // Two ranges per thread even out uneven ranges without many small tasks.
    const int ranges = 2 * threads;
    const int chunk = std::max(minChunk, (count + ranges - 1) / ranges);
    // Reached through one pointer, so the slot body fits std::function's own storage.
    struct Share
    {
        const std::function<void(int, int)> &body;
        int count;
        int chunk;
        int tasks;
        std::atomic<int> next;
    } share {body, count, chunk, int((std::int64_t(count) + chunk - 1) / chunk), {0}};
    runSlots(std::min(share.tasks, threads), [&share](int) {
        for (int t = share.next.fetch_add(1, std::memory_order_relaxed); t < share.tasks;
             t = share.next.fetch_add(1, std::memory_order_relaxed)) {
            const std::int64_t b = std::int64_t(t) * share.chunk;
            share.body(int(b), int(std::min<std::int64_t>(share.count, b + share.chunk)));
        }
    });
}

void runSlots(int workers, const std::function<void(int)> &body)
{
    if (workers <= 1 || t_inSlot) {
        for (int slot = 0; slot < workers; ++slot)
            body(slot);
        return;
    }
    std::atomic<int> published {0};
    std::atomic<int> finished {0};
    published.store(1, std::memory_order_release);
    const auto run = [&](int slot) {
        (void)published.load(std::memory_order_acquire);
        {
            const InSlot inSlot;
            body(slot);
        }
        finished.fetch_add(1, std::memory_order_acq_rel);
    };
    if (workers <= kTabledSlots) {
        QtConcurrent::blockingMap(kSlotIds.begin(), kSlotIds.begin() + workers, run);
    } else {
        std::vector<int> ids(static_cast<std::size_t>(workers));
        for (int s = 0; s < workers; ++s)
            ids[std::size_t(s)] = s;
        QtConcurrent::blockingMap(ids, run);
    }
    (void)finished.load(std::memory_order_acquire);
}

} // namespace Kesto
