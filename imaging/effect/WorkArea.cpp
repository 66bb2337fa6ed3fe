/*
 * Lends out reusable scratch memory for image effects and sizes it to the frame. acquireWorkArea
 * takes an area from an idle pool or makes a new one, and the lease's destructor gives it back, so
 * buffers grown for one frame can serve a later one. When hostKind is 1, callers instead take
 * turns on a single area, whose mutex stays locked for as long as the lease lives. The two page
 * helpers prepare large allocations by asking for huge pages and touching the memory from parallel
 * tasks.
 */
#include "imaging/effect/WorkArea.h"

#include "imaging/effect/IdlePool.h"
#include "imaging/effect/RangeTasks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace Kesto {

// Read at each acquire; 1 selects the single process-wide area, other values the pool.
std::atomic<int> hostKind {0};

// Side of a square that holds the frame's diagonal with a margin: 3 x 4 gives sqrt(25) = 5, m = 6
// and a side of 7. The sum is 64-bit because squared int sizes can overflow an int.
std::int64_t squareSide(int width, int height)
{
    const std::int64_t sum = std::int64_t(width) * width + std::int64_t(height) * height;
    const std::int64_t m = std::int64_t(double(std::sqrt(float(sum))) + 0.5 + 0.5);
    return m + 1;
}

void WorkArea::prepare(Point topLeft, Point bottomRight, const DataStorage::PixelFormat &format)
{
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // Subtracting in 64 bits keeps corners of opposite sign from overflowing before the cast; the
    // resulting size must still fit an int.
    const Size size{int(std::int64_t(bottomRight.x) - topLeft.x), int(std::int64_t(bottomRight.y) - topLeft.y)};
    glowPlane1 = DataStorage::PixelPlane(format, size);
    glowPlane2 = DataStorage::PixelPlane(format, size);
}

// Grows only, so a smaller request keeps the larger buffer.
void WorkArea::reserveBandScratch(std::size_t floats)
{
    if (bandScratch.size() < floats)
        growWarm(bandScratch, floats);
}

void adviseHugePages(void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Only whole 2 MiB pages inside the buffer are advised: begin rounds up and end down. For 6
    // MiB starting at address 3 MiB that is 4 to 8 MiB; a buffer without a whole huge page is left
    // alone.
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (data && end > begin)
        (void)madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Call this before storing data: the memset paths overwrite the contents with zeros, while
// populated pages keep what they held.
void faultInParallel(void *data, std::size_t bytes)
{
    constexpr std::size_t kBlock = std::size_t(2) << 20;
    const std::size_t blocks = (bytes + kBlock - 1) / kBlock;
    auto *first = static_cast<unsigned char *>(data);
    runRangeTasks(int(blocks), 1, [=](int b0, int b1) {
        unsigned char *begin = first + std::size_t(b0) * kBlock;
        // The last block may be partial, so the end is capped: 5 MiB makes three blocks, the third
        // only 1 MiB long.
        unsigned char *end = first + std::min(bytes, std::size_t(b1) * kBlock);
#ifdef MADV_POPULATE_WRITE
        // The kernel maps the block's whole pages in one call, without a fault per page;
        // the bytes before the first whole page are touched by hand.
        const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        auto *pagesBegin = reinterpret_cast<unsigned char *>(
            (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1));
        auto *pagesEnd = reinterpret_cast<unsigned char *>(
            reinterpret_cast<std::uintptr_t>(end) & ~(page - 1));
        if (pagesEnd > pagesBegin
            && madvise(pagesBegin, std::size_t(pagesEnd - pagesBegin), MADV_POPULATE_WRITE) == 0) {
            std::memset(begin, 0, std::size_t(pagesBegin - begin));
            std::memset(pagesEnd, 0, std::size_t(end - pagesEnd));
            return;
        }
#endif
        // Reached when the range holds no whole page or the kernel refuses the request; writing
        // the bytes faults the pages in instead.
        std::memset(begin, 0, std::size_t(end - begin));
    });
}

bool WorkArea::frameFits(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    return squareSide(width, height) <= kMaxSquareSide;
}

bool WorkArea::sizeFor(int width, int height)
{
    // Checked before any resize, so a rejected frame leaves the buffers as they were.
    if (!frameFits(width, height))
        return false;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    const std::size_t side = std::size_t(squareSide(width, height));
    const std::size_t squareSize = side * side;
    byteBuffer.resize(n);
    bufferIn.resize(n);
    bufferOut.resize(n);
    bufferTemp.resize(n);
    // The squares are larger than the frame buffers: a 3 x 4 frame needs 12 floats there but 7 x 7
    // = 49 here.
    squareA.resize(squareSize);
    squareB.resize(squareSize);
    squareC.resize(squareSize);
    return true;
}

// Only tests the limits; unlike sizeFor, it resizes nothing.
bool WorkArea::sizeForFrame(int width, int height)
{
    return frameFits(width, height);
}

namespace {

// Never destroyed: a lease may still be out while static destructors run.
struct WorkAreaPool
{
    IdlePool<WorkArea> idle;
    std::atomic<bool> reuse {true};
    std::atomic<bool> poison {false};

    std::mutex processWideMutex;
    WorkArea processWide;
};

WorkAreaPool &pool()
{
    static WorkAreaPool *instance = new WorkAreaPool;
    return *instance;
}

// NaN spreads through arithmetic, so a result that depends on values left by an earlier lease
// tends to show it.
void poisonBuffers(WorkArea &area)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memset(area.byteBuffer.data(), 0xCD, area.byteBuffer.size());
    for (std::vector<float> *buffer : {&area.bufferIn, &area.bufferOut, &area.bufferTemp,
                                       &area.squareA, &area.squareB, &area.squareC})
        std::fill(buffer->begin(), buffer->end(), nan);
    std::fill(area.bandScratch.begin(), area.bandScratch.end(), nan);
}

} // namespace

WorkAreaLease::WorkAreaLease(WorkArea *area, bool processWide)
    : m_area(area)
    , m_processWide(processWide)
{
}

WorkAreaLease::~WorkAreaLease()
{
    WorkAreaPool &p = pool();
    // Poisoning and dropping the planes must come before the unlock or give below, after which
    // another thread may own the area.
    if (p.poison.load(std::memory_order_relaxed))
        poisonBuffers(*m_area);
    m_area->glowPlane1 = DataStorage::PixelPlane();
    m_area->glowPlane2 = DataStorage::PixelPlane();
    // Uses the kind recorded at acquire, so a later change of hostKind cannot unlock the wrong
    // way. The lease must end on the thread that acquired it, as std::mutex requires.
    if (m_processWide) {
        p.processWideMutex.unlock();
        return;
    }
    std::unique_ptr<WorkArea> area(m_area);
    if (p.reuse.load())
        p.idle.give(std::move(area));
    // else the area is freed when `area` goes out of scope
}

WorkAreaLease acquireWorkArea()
{
    WorkAreaPool &p = pool();
    if (hostKind.load() == 1) {
        // Blocks until the current holder's lease ends; a thread already holding one must not
        // acquire again.
        p.processWideMutex.lock();
        return WorkAreaLease(&p.processWide, true);
    }
    if (p.reuse.load()) {
        if (std::unique_ptr<WorkArea> area = p.idle.take())
            return WorkAreaLease(area.release(), false);
    }
    return WorkAreaLease(new WorkArea, false);
}

std::size_t idleWorkAreaCountForTesting()
{
    return pool().idle.idleCount();
}

void clearWorkAreaPoolForTesting()
{
    pool().idle.clear();
}

void setWorkAreaReuseForTesting(bool reuse)
{
    WorkAreaPool &p = pool();
    // Stored before clearing, so leases that end afterwards free their areas rather than refill
    // the pool.
    p.reuse.store(reuse);
    if (!reuse)
        p.idle.clear();
}

void poisonReturnedWorkAreasForTesting(bool poison)
{
    pool().poison.store(poison, std::memory_order_relaxed);
}

} // namespace Kesto
