#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/PixelFormat.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/kernel/Geometry.h"

namespace Kesto {

// The render server's host kind, set by the request dispatcher. 1 makes every render
// share the one process-wide work area; any other value leases one from the pool.
extern std::atomic<int> hostKind;

// Side M of the glow's rotation squares for a W x H frame: one more than the rounded-up
// diagonal, so the frame fits at every angle. The sum of squares is formed in 64 bits so
// large frames give a large side instead of a wrapped one.
std::int64_t squareSide(int width, int height);

// Leaves the new elements of a resized vector uninitialised, so that growWarm can clear new
// storage, and fault it in, on several threads at once.
template<class T>
struct UninitialisedAllocator : std::allocator<T>
{
    template<class U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() noexcept = default;
    template<class U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept
    {
    }
    template<class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// Frame-sized scratch of the effect: what a step reads it has written earlier in the frame.
template<class T>
using WorkVector = std::vector<T, UninitialisedAllocator<T>>;

// Scratch memory of the effect for one render. Buffers keep their capacity from frame
// to frame; the lease pool below hands the same area to consecutive renders.
class WorkArea
{
public:
    struct ToneKey
    {
        int brightness = 0;
        int contrast = 0;
        bool operator==(const ToneKey &o) const
        {
            return brightness == o.brightness && contrast == o.contrast;
        }
        bool operator!=(const ToneKey &o) const { return !(*this == o); }
    };

    // Largest square the int32 element indices of the effect can address.
    static constexpr std::int64_t kMaxSquareSide = 46340;

    WorkArea() = default;
    WorkArea(const WorkArea &) = delete;
    WorkArea &operator=(const WorkArea &) = delete;

    // Stores the frame's rectangle and gives both glow planes new zero channels of the
    // format at its size, so every frame starts from zero planes.
    void prepare(Point topLeft, Point bottomRight, const DataStorage::PixelFormat &format);

    // True when a W x H frame can be rendered: both sides positive and M x M within
    // 2^31 - 1. Allocates nothing.
    static bool frameFits(int width, int height);

    // Sizes the buffers for a W x H frame: byteBuffer to N = W x H bytes, the three float
    // buffers to N floats and the squares to M x M floats. Growing fills zeros; capacity is
    // never given back. Returns false, touching nothing, for a frame that does not fit.
    bool sizeFor(int width, int height);

    // Checks a W x H frame as the effect's pipeline uses the area. The pipeline keeps its
    // planes (the 8-bit result included) in its planar frame and its bands and tiles in
    // bandScratch; the frame-sized buffers and the squares are sized only by the steps that
    // still use them (the grain step; the plane-level guided filter). Returns false for a
    // frame that does not fit.
    bool sizeForFrame(int width, int height);

    Rect rect;
    // Results of the two glow passes.
    DataStorage::PixelPlane glowPlane1;
    DataStorage::PixelPlane glowPlane2;
    // The grain field of the frame; empty until the grain step makes it.
    DataStorage::DataChannel grainChannel;

    std::vector<std::uint8_t> byteBuffer;
    std::vector<float> bufferIn;
    std::vector<float> bufferOut;
    std::vector<float> bufferTemp;
    std::vector<float> squareA;
    std::vector<float> squareB;
    std::vector<float> squareC;

    // Scratch of the banded steps' workers (the glow's tiles, the guided filter's bands);
    // grown, never shrunk.
    WorkVector<float> bandScratch;
    void reserveBandScratch(std::size_t floats);

    // The tone table and the pair it was built for always travel together.
    ToneKey toneKey;
    std::vector<float> toneTable;
};

// Advises the kernel to back the whole 2 MB pages inside [data, data + bytes) with huge
// pages; a hint only, ignored where it is not supported.
void adviseHugePages(void *data, std::size_t bytes);

// Maps every page of [data, data + bytes) in, in blocks spread over the effect's threads,
// so that the page faults of new storage are not taken one by one by the step that first
// writes it. The contents are unspecified afterwards.
void faultInParallel(void *data, std::size_t bytes);

// Resizes v to n elements for scratch use. When the storage must grow, the old storage is
// given back first (its contents are not kept, so the two never exist at once), the new one
// is advised for huge pages before anything touches it and is then faulted in on the
// effect's threads, so the frames that follow pay no page faults in their loops. The
// elements' values are unspecified: the steps write what they read.
template<class T>
void growWarm(WorkVector<T> &v, std::size_t n)
{
    static_assert(std::is_trivially_copyable_v<T>, "work vectors hold plain numbers");
    if (n > v.capacity()) {
        WorkVector<T>().swap(v);
        v.reserve(n);
        adviseHugePages(v.data(), v.capacity() * sizeof(T));
        v.resize(n);
        faultInParallel(v.data(), n * sizeof(T));
        return;
    }
    v.resize(n);
}

// Holds a work area for the whole of one render. Leases are neither copied nor moved:
// the process-wide area's lock must be released by the thread that took it.
class WorkAreaLease
{
public:
    ~WorkAreaLease();
    WorkAreaLease(const WorkAreaLease &) = delete;
    WorkAreaLease &operator=(const WorkAreaLease &) = delete;

    WorkArea &area() const { return *m_area; }
    WorkArea &operator*() const { return *m_area; }
    WorkArea *operator->() const { return m_area; }

private:
    friend WorkAreaLease acquireWorkArea();
    WorkAreaLease(WorkArea *area, bool processWide);

    WorkArea *m_area;
    bool m_processWide;
};

// Reads hostKind once. Host kind 1: the process-wide area, waiting until no other lease
// holds it. Otherwise an idle area of the pool (IdlePool.h has its rule), or a new one.
// On return the area's glow planes are dropped (their tiles go back for reuse); its
// buffers, grain channel and tone table stay for the next render.
WorkAreaLease acquireWorkArea();

// Test seams: only tests call these.

std::size_t idleWorkAreaCountForTesting();
void clearWorkAreaPoolForTesting();
// Off: every lease builds a new area and frees it on return.
void setWorkAreaReuseForTesting(bool reuse);
// On: returned float buffers are filled with NaN and the byte buffer with 0xCD, so a step
// that reads a buffer entry before writing it in the same frame shows up.
void poisonReturnedWorkAreasForTesting(bool poison);

} // namespace Kesto
