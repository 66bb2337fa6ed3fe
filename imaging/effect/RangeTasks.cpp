#include "imaging/effect/RangeTasks.h"

#include "imaging/effect/EffectThreads.h"

#include <QList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>

namespace Kesto {

namespace {

struct RangeTask
{
    const std::function<void(int, int)> *body;
    int begin;
    int end;
};

bool runRangeTask(const RangeTask &task)
{
    (*task.body)(task.begin, task.end);
    return true;
}

} // namespace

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
    QList<RangeTask> tasks;
    for (long long b = 0; b < count; b += chunk)
        tasks.append({&body, int(b), int(std::min<long long>(count, b + chunk))});
    QtConcurrent::blockingFilter(tasks, runRangeTask);
}

} // namespace Kesto
