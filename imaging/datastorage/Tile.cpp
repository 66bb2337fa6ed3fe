/*
 * Creates and destroys tiles, keeps their pixel buffers for reuse, and tests whether a tile holds
 * one repeated value. Tile::create takes a buffer from a process-wide free list shared by all
 * threads under a mutex, and Tile::destroy gives it back. A uniform value of up to 4 bytes lives
 * in an atomic beside the buffer; a larger one is read from the buffer's first element. The
 * equality tests compare raw bytes.
 */
#include "imaging/datastorage/Tile.h"

#include "imaging/datastorage/DataChannel.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace Kesto::DataStorage {

namespace {

std::atomic<long> liveTiles{0};
// Allocations still to go before one fails; 0 when none is to fail (a test seam).
std::atomic<int> allocationsBeforeFailure{0};

// Tile buffers are recycled per element size instead of going back to the heap, whose
// top glibc trims after frees: otherwise every frame would page-fault its tiles afresh.
class BufferFreeList {
public:
    // 96 MiB, counted over the idle buffers of all element sizes together; buffers in use by tiles
    // are not included.
    static constexpr std::size_t kMaxBytes = std::size_t(96) << 20;

    unsigned char *take(int elementSize)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Element sizes index this array of 256 lists directly, so they must stay below 256.
            std::vector<unsigned char *> &list = lists_[elementSize];
            if (!list.empty()) {
                unsigned char *p = list.back();
                list.pop_back();
                heldBytes_ -= bufferBytes(elementSize);
                return p;
            }
        }
        // Runs after the lock is released, so a slow heap call does not hold up other threads.
        // Neither this nor a recycled buffer is cleared; a recycled one still has old pixels.
        void *p = std::aligned_alloc(64, bufferBytes(elementSize));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<unsigned char *>(p);
    }

    void give(unsigned char *p, int elementSize)
    {
        const std::size_t bytes = bufferBytes(elementSize);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (heldBytes_ + bytes <= kMaxBytes) {
                std::vector<unsigned char *> &list = lists_[elementSize];
                // Room is secured before push_back, so the push cannot throw. Running out of
                // memory here just frees the buffer, which matters because create calls give while
                // handling an exception.
                if (list.size() < list.capacity() || tryReserve(list)) {
                    list.push_back(p);
                    heldBytes_ += bytes;
                    return;
                }
            }
        }
        std::free(p);
    }

private:
    static std::size_t bufferBytes(int elementSize) { return std::size_t(Tile::kElements) * std::size_t(elementSize); }

    static bool tryReserve(std::vector<unsigned char *> &list)
    {
        try {
            // Capacity grows 64, 128, 256 and so on; if reserve throws, the list keeps its
            // contents.
            list.reserve(std::max<std::size_t>(64, list.capacity() * 2));
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

    std::mutex mutex_;
    std::vector<unsigned char *> lists_[256];
    std::size_t heldBytes_ = 0;
};

// Never destroyed: detached render threads may still free tiles while the process exits.
BufferFreeList &freeList()
{
    static BufferFreeList *list = new BufferFreeList;
    return *list;
}

} // namespace

Tile::Tile(int elementSize, unsigned char *data, std::uint64_t counts)
    : counts_(counts)
    , data_(data)
    , elementSize_(elementSize)
{
}

void Tile::allocationSeam()
{
    // With n = 3 the third allocation throws. When threads race, fetch_sub returns 1 to just one
    // of them, so one allocation fails; a counter pushed below 0 counts as off.
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) > 0
        && allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 1)
        throw std::bad_alloc();
}

Tile *Tile::create(int elementSize, unsigned owners, unsigned writers)
{
    allocationSeam();
    unsigned char *data = freeList().take(elementSize);
    Tile *t;
    try {
        // Both counts share one 64-bit word and are widened before the shift so that no bits are
        // lost. If new throws, the buffer goes back and the live count stays untouched.
        t = new Tile(elementSize, data,
                     (std::uint64_t(owners) << kOwnerShift) | (std::uint64_t(writers) << kWriterShift));
    } catch (...) {
        freeList().give(data, elementSize);
        throw;
    }
    liveTiles.fetch_add(1, std::memory_order_relaxed);
    return t;
}

// The tile must come from create and have no users left, since it deletes itself.
void Tile::destroy()
{
    freeList().give(data_, elementSize_);
    liveTiles.fetch_sub(1, std::memory_order_relaxed);
    delete this;
}

void Tile::readValue(void *out) const
{
    if (elementSize_ <= 4) {
        const std::uint32_t v = uniformValue_.load(std::memory_order_acquire);
        std::memcpy(out, &v, std::size_t(elementSize_));
    } else {
        std::memcpy(out, data_, std::size_t(elementSize_));
    }
}

void Tile::markUniform(const void *value)
{
    // Above 4 bytes the value argument is not stored, so the buffer's first element must already
    // hold it for readValue.
    if (elementSize_ <= 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, value, std::size_t(elementSize_));
        uniformValue_.store(v, std::memory_order_release);
    }
    setState(Uniform);
}

// Comparing bytes means that +0.0 and -0.0 differ, while NaNs with the same bits match.
bool Tile::isAllEqual() const
{
    // Each element equals its successor exactly when all equal the first.
    const std::size_t s = std::size_t(elementSize_);
    return std::memcmp(data_, data_ + s, (kElements - 1) * s) == 0;
}

// Looks at the top-left w by h elements: each row's first element against the tile's first, then
// the row against itself shifted by one.
bool Tile::isPartEqual(int w, int h) const
{
    const std::size_t s = std::size_t(elementSize_);
    const std::size_t rowBytes = std::size_t(kSide) * s;
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = data_ + std::size_t(y) * rowBytes;
        if (y > 0 && std::memcmp(row, data_, s) != 0)
            return false;
        if (w > 1 && std::memcmp(row, row + s, std::size_t(w - 1) * s) != 0)
            return false;
    }
    return true;
}

// A cheap test of both ends: false proves the tile is not uniform, true does not prove that it is.
// For 4-byte elements m is 16, so the first and last 64 bytes are checked; the minimum of 3
// applies from 22 bytes up.
bool Tile::samplesEqual() const
{
    const std::size_t s = std::size_t(elementSize_);
    const std::size_t m = std::size_t(std::max(64 / elementSize_, 3));
    const unsigned char *last = data_ + (kElements - m) * s;
    return std::memcmp(last, last + s, (m - 1) * s) == 0 && std::memcmp(data_, data_ + s, (m - 1) * s) == 0
        && std::memcmp(data_, last, s) == 0;
}

// Does not check the state, so the answer is meaningful only while readValue has a valid value to
// return.
bool Tile::holdsValue(const void *value) const
{
    unsigned char v[256];
    readValue(v);
    return std::memcmp(v, value, std::size_t(elementSize_)) == 0;
}

void failAllocationForTesting(int n)
{
    // n = 1 fails the next allocation; 0 or a negative n turns the failure off.
    allocationsBeforeFailure.store(std::max(n, 0), std::memory_order_relaxed);
}

bool allocationFailurePendingForTesting()
{
    return allocationsBeforeFailure.load(std::memory_order_relaxed) > 0;
}

long liveTileCountForTesting()
{
    return liveTiles.load(std::memory_order_relaxed);
}

} // namespace Kesto::DataStorage
