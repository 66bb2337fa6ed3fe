#include "imaging/effect/WorkArea.h"
#include "imaging/effect/IdlePool.h"
#include "imaging/effect/FilterCoreDetail.h"
#include "imaging/datastorage/ElementType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Kesto;

namespace {

// The pools' clock, moved on by hand: an area's idle time passes only when a test says so.
std::atomic<std::int64_t> handClockNs {0};

IdlePoolBase::Clock::time_point handClock()
{
    return IdlePoolBase::Clock::time_point(std::chrono::nanoseconds(handClockNs.load()));
}

void advanceHandClock(IdlePoolBase::Clock::duration by)
{
    handClockNs += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
}

// Set on the threads that lease and return as renders do.
thread_local bool renderThread = false;

// The heap's hand-backs, by the kind of thread that made them.
std::atomic<int> handBacksOnRenders {0};
std::atomic<int> handBacksElsewhere {0};

void countHandBack()
{
    (renderThread ? handBacksOnRenders : handBacksElsewhere).fetch_add(1);
}

// Polls for `done`. The limit is for a loaded machine under a sanitizer: what it waits for
// takes milliseconds when idle.
template<class Done>
bool eventually(Done done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether the pools' timer sleeps until `deadline` or later, on the pools' clock.
bool timerSleepsUntilAtLeast(IdlePoolBase::Clock::time_point deadline)
{
    const IdlePoolBase::Clock::time_point until = idlePoolTimerSleepsUntilForTesting();
    return until != IdlePoolBase::Clock::time_point::max() && until >= deadline;
}

bool timerSleepsWithoutDeadline()
{
    return idlePoolTimerSleepsUntilForTesting() == IdlePoolBase::Clock::time_point::max();
}

class WorkAreaPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset();
        handClockNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          IdlePoolBase::Clock::now().time_since_epoch())
                          .count();
        setIdlePoolClockForTesting(&handClock);
    }
    void TearDown() override { reset(); }
    // The heap's hand-backs are counted by thread kind instead of made.
    static void countHandBacks() { setIdlePoolHeapHandBackForTesting(&countHandBack); }
    static void reset()
    {
        hostKind = 0;
        setWorkAreaReuseForTesting(true);
        setIdlePoolClockForTesting(nullptr);
        setIdlePoolRuleForTesting(kWarmIdleObjects, kIdleObjectAge);
        poisonReturnedWorkAreasForTesting(false);
        setIdlePoolHeapHandBackForTesting(nullptr);
        handBacksOnRenders = 0;
        handBacksElsewhere = 0;
        renderThread = false;
        clearWorkAreaPoolForTesting();
        FilterCoreDetail::clearPlanarFramePool();
    }
};

// Runs n renders at once, each on a thread of its own holding a work area and a planar frame
// as a render does; `during` is given each render's number, area and frame while all n hold
// theirs.
template<class During>
void overlappingRenders(int n, During during)
{
    std::atomic<int> holding {0};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            renderThread = true;
            const WorkAreaLease area = acquireWorkArea();
            const FilterCoreDetail::PlanarFrameLease frame;
            holding.fetch_add(1);
            while (holding.load() < n)
                std::this_thread::yield();
            during(i, *area, *frame);
        });
    for (std::thread &thread : threads)
        thread.join();
}

void noWork(int, WorkArea &, FilterCoreDetail::PlanarFrame &) { }

// n work areas leased at once, each on a thread of its own, then returned.
void overlappingAreaLeases(int n)
{
    std::atomic<int> holding {0};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&] {
            renderThread = true;
            const WorkAreaLease area = acquireWorkArea();
            holding.fetch_add(1);
            while (holding.load() < n)
                std::this_thread::yield();
        });
    for (std::thread &thread : threads)
        thread.join();
}

// Marks render i's area and frame with i + 1; a newly built area and frame carry 0.
void mark(int i, WorkArea &area, FilterCoreDetail::PlanarFrame &frame)
{
    area.toneKey.brightness = i + 1;
    frame.width = i + 1;
}

// The marks that overlapping renders found on their areas and frames, in order.
struct Found
{
    std::mutex mutex;
    std::vector<int> areas;
    std::vector<int> frames;

    void operator()(int, WorkArea &area, FilterCoreDetail::PlanarFrame &frame)
    {
        std::lock_guard<std::mutex> lock(mutex);
        areas.insert(std::upper_bound(areas.begin(), areas.end(), area.toneKey.brightness),
                     area.toneKey.brightness);
        frames.insert(std::upper_bound(frames.begin(), frames.end(), frame.width), frame.width);
    }
};

void expectIdle(std::size_t areas, std::size_t frames)
{
    EXPECT_EQ(idleWorkAreaCountForTesting(), areas);
    EXPECT_EQ(FilterCoreDetail::idlePlanarFrameCountForTesting(), frames);
}

// The pools' timer frees what is due on its own thread: waits until the pools are down to
// one area and one frame, then checks them.
void expectTimerLeavesOneIdle()
{
    EXPECT_TRUE(eventually([] {
        return idleWorkAreaCountForTesting() == 1
            && FilterCoreDetail::idlePlanarFrameCountForTesting() == 1;
    }));
    expectIdle(1, 1);
}

struct SizeCase
{
    int width;
    int height;
    bool fits;
    std::int64_t side; // checked only when fits
};

} // namespace

// M = int(sqrtf(W^2 + H^2) + 0.5 + 0.5) + 1, and a frame fits while M x M <= 2^31 - 1,
// that is M <= 46340:
//   1920 x 1080: sqrtf(4852800) = 2202.907 -> m 2203, M 2204.
//   32766 x 32766: sqrtf(2147221512) = 46338.12 -> m 46339, M 46340 fits;
//   32767 x 32767: 46339.54 -> m 46340, M 46341 does not.
//   46338 x 1: 46338.00001, 46338 in float -> m 46339, M 46340 fits; 46339 x 1 gives M 46341.
//   10 x 10: 14.142 -> m 15, M 16; 1 x 1: 1.414 -> m 2, M 3.
TEST(WorkAreaSizeTest, SquareSideAndFrameFitsWithoutAllocating)
{
    const SizeCase cases[] = {
        {1920, 1080, true, 2204}, {32766, 32766, true, 46340}, {32767, 32767, false, 0},
        {46338, 1, true, 46340},  {46339, 1, false, 0},        {0, 10, false, 0},
        {-1, 5, false, 0},        {40000, 25000, false, 0},    {INT_MAX, INT_MAX, false, 0},
        {1, 1, true, 3},          {10, 10, true, 16},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(WorkArea::frameFits(c.width, c.height), c.fits);
        if (c.fits) {
            EXPECT_EQ(squareSide(c.width, c.height), c.side);
        }
    }
    // A huge frame gives a huge side, not a wrapped one.
    EXPECT_GT(squareSide(INT_MAX, INT_MAX), std::int64_t(3'000'000'000));
}

TEST(WorkAreaSizeTest, SizeForGivesFrameBuffersAndKeepsCapacity)
{
    WorkArea wa;
    EXPECT_EQ(wa.toneKey, (WorkArea::ToneKey {0, 0}));
    EXPECT_TRUE(wa.toneTable.empty());
    ASSERT_TRUE(wa.sizeFor(1920, 1080));
    for (const auto *b : {&wa.bufferIn, &wa.bufferOut, &wa.bufferTemp})
        EXPECT_EQ(b->size(), 2073600u);
    EXPECT_EQ(wa.byteBuffer.size(), 2073600u);
    for (const auto *s : {&wa.squareA, &wa.squareB, &wa.squareC})
        EXPECT_EQ(s->size(), 4857616u);
    EXPECT_TRUE(
        std::all_of(wa.squareC.begin(), wa.squareC.end(), [](float v) { return v == 0.0f; }));

    const float *in = wa.bufferIn.data();
    const float *sq = wa.squareA.data();
    ASSERT_TRUE(wa.sizeFor(1920, 1080));
    EXPECT_EQ(wa.bufferIn.data(), in);
    EXPECT_EQ(wa.squareA.data(), sq);

    ASSERT_TRUE(wa.sizeFor(2000, 1200));
    EXPECT_EQ(wa.bufferOut.size(), 2400000u);
    const std::size_t grownCapacity = wa.squareB.capacity();
    const float *grown = wa.squareB.data();
    ASSERT_TRUE(wa.sizeFor(640, 480));
    EXPECT_EQ(wa.bufferOut.size(), 307200u);
    EXPECT_EQ(wa.squareB.capacity(), grownCapacity);
    EXPECT_EQ(wa.squareB.data(), grown);
}

TEST(WorkAreaPrepareTest, EveryFrameStartsFromZeroGlowPlanes)
{
    using namespace Kesto::DataStorage;
    const PixelFormat rgb(0x1Cu, kTypeF32);
    WorkArea wa;
    EXPECT_EQ(wa.grainChannel.tileCount(), 0);
    EXPECT_EQ(wa.glowPlane1.channelCount(), 0);
    wa.prepare({0, 0}, {1920, 1080}, rgb);
    ASSERT_TRUE(wa.sizeFor(1920, 1080));
    EXPECT_EQ(wa.rect, (Rect {0, 0, 1920, 1080}));
    for (const PixelPlane *plane : {&wa.glowPlane1, &wa.glowPlane2}) {
        EXPECT_EQ(plane->channelMask(PixelPlane::kAllChannels), 0x1Cu);
        EXPECT_EQ(plane->size(), (Size {1920, 1080}));
        for (int id : {2, 3, 4}) {
            const DataChannel *c = plane->channel(id);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->type(), kTypeF32);
            float v = 1.0f;
            for (int t = 0; t < c->tileCount(); ++t) {
                ASSERT_TRUE(c->isTileUniform(t));
                c->uniformValue(t, &v);
                ASSERT_EQ(v, 0.0f);
            }
        }
    }

    // A written plane is replaced by a zero one at the next frame.
    const float one = 1.0f;
    wa.glowPlane1.channelForWrite(2)->fill({0, 0, 100, 100}, &one);
    wa.prepare({10, 20}, {50, 40}, rgb);
    EXPECT_EQ(wa.rect, (Rect {10, 20, 50, 40}));
    EXPECT_EQ(wa.glowPlane1.size(), (Size {40, 20}));
    EXPECT_TRUE(wa.glowPlane1.channel(2)->isTileUniform(0));
    float v = 1.0f;
    wa.glowPlane1.channel(2)->uniformValue(0, &v);
    EXPECT_EQ(v, 0.0f);
}

TEST(WorkAreaSizeTest, RefusedFramesLeaveTheBuffersAsTheyWere)
{
    WorkArea wa;
    ASSERT_TRUE(wa.sizeFor(64, 48));
    wa.bufferIn[5] = 0.25f;
    const float *in = wa.bufferIn.data();
    const float *sq = wa.squareA.data();
    const int refused[][2]
        = {{0, 10}, {-1, 5}, {32767, 32767}, {46339, 1}, {40000, 25000}, {INT_MAX, INT_MAX}};
    for (const auto &size : refused) {
        SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
        EXPECT_FALSE(wa.sizeFor(size[0], size[1]));
        EXPECT_EQ(wa.bufferIn.size(), 64u * 48u);
        EXPECT_EQ(wa.bufferIn.data(), in);
        EXPECT_EQ(wa.squareA.data(), sq);
        EXPECT_EQ(wa.bufferIn[5], 0.25f);
    }
}

TEST_F(WorkAreaPoolTest, OverlappingLeasesGetDifferentAreas)
{
    hostKind = 3;
    auto a = acquireWorkArea();
    auto b = acquireWorkArea();
    EXPECT_NE(&a.area(), &b.area());
}

// A host that renders two frames at a time: the second pair finds the first pair's areas and
// frames warm, however the two renders share them out.
TEST_F(WorkAreaPoolTest, TwoOverlappingRendersThenTwoMoreBuildNoNewArea)
{
    hostKind = 3;
    overlappingRenders(2, mark);
    advanceHandClock(kIdleObjectAge - std::chrono::milliseconds(1));
    Found found;
    overlappingRenders(2, std::ref(found));
    EXPECT_EQ(found.areas, (std::vector<int> {1, 2}));
    EXPECT_EQ(found.frames, (std::vector<int> {1, 2}));
}

// The pools hold what the renders of the last idle age needed at once: all four areas of a
// burst while it is recent, then the two that renders after it kept using, then one warm
// area for single renders. Each render takes the most recently returned area, so the areas
// it leaves below sit idle and age, where taking them in turn would keep them all alive.
TEST_F(WorkAreaPoolTest, KeptAreasFollowTheRecentPeakOfOverlap)
{
    hostKind = 3;
    const std::chrono::milliseconds age = kIdleObjectAge;
    overlappingRenders(4, mark);
    expectIdle(4, 4);

    advanceHandClock(age / 2);
    Found pair;
    overlappingRenders(2, std::ref(pair));
    EXPECT_EQ(std::count(pair.areas.begin(), pair.areas.end(), 0), 0);
    EXPECT_EQ(std::count(pair.frames.begin(), pair.frames.end(), 0), 0);
    expectIdle(4, 4);

    // Past the burst's age: the two areas only the burst used go.
    advanceHandClock(age / 2 + std::chrono::milliseconds(1));
    Found single;
    overlappingRenders(1, std::ref(single));
    expectIdle(2, 2);

    // Single renders, each a third of the age after the last: the pair's second area ages
    // out, and every render finds a warm area.
    for (int render = 0; render < 3; ++render) {
        advanceHandClock(age / 3);
        overlappingRenders(1, std::ref(single));
    }
    EXPECT_EQ(std::count(single.areas.begin(), single.areas.end(), 0), 0);
    EXPECT_EQ(std::count(single.frames.begin(), single.frames.end(), 0), 0);
    expectIdle(1, 1);

    // Long idle: the warm area and frame stay.
    advanceHandClock(10 * age);
    overlappingRenders(1, std::ref(single));
    EXPECT_EQ(std::count(single.areas.begin(), single.areas.end(), 0), 0);
    expectIdle(1, 1);
}

// A burst of overlapping renders (hundreds of MB an area at 4K) keeps its memory only for the
// idle age. With no render after it, the pools' timer then frees all but one area and one
// frame, on the real clock.
TEST_F(WorkAreaPoolTest, OverlappingRendersLeaveOneIdleAreaBehind)
{
    hostKind = 3;
    setIdlePoolClockForTesting(nullptr);
    setIdlePoolRuleForTesting(kWarmIdleObjects, std::chrono::milliseconds(20));
    overlappingRenders(4, [](int, WorkArea &, FilterCoreDetail::PlanarFrame &) {});
    // The age is short; the limit leaves room for a loaded machine under a sanitizer.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((idleWorkAreaCountForTesting() > 1 || FilterCoreDetail::idlePlanarFrameCountForTesting() > 1)
           && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    expectIdle(1, 1);
}

// The lease or return that finds a burst's areas past the idle age frees them itself, but the
// heap goes back to the system on the pools' timer, so no render waits for that.
TEST_F(WorkAreaPoolTest, LeasesAndReturnsLeaveTheHeapHandBackToTheTimer)
{
    hostKind = 3;
    // So long that the timer, asleep until the burst's deadline, wakes within the test only
    // when something asks it to.
    const std::chrono::hours age(1);
    setIdlePoolRuleForTesting(kWarmIdleObjects, age);
    countHandBacks();
    renderThread = true;
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "freed by a return" : "freed by a lease");
        overlappingAreaLeases(4);
        ASSERT_EQ(idleWorkAreaCountForTesting(), 4u);
        ASSERT_TRUE(eventually([&] { return timerSleepsUntilAtLeast(handClock() + age / 2); }));
        const int before = handBacksElsewhere.load();
        if (!byReturn)
            advanceHandClock(age + std::chrono::milliseconds(1));
        {
            const WorkAreaLease lease = acquireWorkArea();
            EXPECT_EQ(idleWorkAreaCountForTesting(), byReturn ? 3u : 0u);
            if (byReturn)
                advanceHandClock(age + std::chrono::milliseconds(1));
        }
        EXPECT_EQ(idleWorkAreaCountForTesting(), 1u);
        EXPECT_TRUE(eventually([&] { return handBacksElsewhere.load() > before; }));
    }
    EXPECT_EQ(handBacksOnRenders.load(), 0);
}

// The timer falls asleep without a deadline once a burst's memory is back; the next burst
// must wake it, with no lease or return after it. The pools' clock stands still while the
// renders run, so none of their returns finds an area due: the timer alone frees them.
TEST_F(WorkAreaPoolTest, EveryBurstGivesItsMemoryBackThroughTheTimer)
{
    hostKind = 3;
    const std::chrono::milliseconds age(20);
    setIdlePoolRuleForTesting(kWarmIdleObjects, age);
    countHandBacks();
    for (int burst = 1; burst <= 3; ++burst) {
        SCOPED_TRACE(::testing::Message() << "burst " << burst);
        const int before = handBacksElsewhere.load();
        overlappingRenders(4, noWork);
        expectIdle(4, 4);
        // An area idle for exactly the age is due.
        advanceHandClock(age);
        expectTimerLeavesOneIdle();
        ASSERT_TRUE(eventually(timerSleepsWithoutDeadline));
        // One walk of the heap for both pools' frees, none for the leases and returns that
        // freed nothing.
        EXPECT_EQ(handBacksElsewhere.load(), before + 1);
    }
    EXPECT_EQ(handBacksOnRenders.load(), 0);
}

// The timer sleeps until a deadline an hour away, another pool's or the burst's own pools'
// (set before the idle age was shortened); a burst due sooner must wake it.
TEST_F(WorkAreaPoolTest, ABurstWakesTheTimerFromALaterDeadline)
{
    hostKind = 3;
    const std::chrono::hours later(1);
    const std::chrono::milliseconds age(20);
    for (const bool ownPools : {false, true}) {
        SCOPED_TRACE(ownPools ? "the burst's own pools" : "another pool");
        setIdlePoolRuleForTesting(kWarmIdleObjects, later);
        std::unique_ptr<IdlePool<int>> other;
        if (ownPools) {
            overlappingRenders(4, noWork);
        } else {
            other = std::make_unique<IdlePool<int>>();
            other->give(std::make_unique<int>(1));
            other->give(std::make_unique<int>(2));
        }
        setIdlePoolRuleForTesting(kWarmIdleObjects, age);
        ASSERT_TRUE(eventually([&] { return timerSleepsUntilAtLeast(handClock() + later / 2); }));

        overlappingRenders(4, noWork);
        expectIdle(4, 4);
        advanceHandClock(age + std::chrono::milliseconds(1));
        expectTimerLeavesOneIdle();
    }
}

namespace {

// An idle object; a held one's destruction waits until the test lets it end.
struct HeldObject
{
    static std::atomic<bool> freeing;
    static std::atomic<bool> release;
    bool held;
    explicit HeldObject(bool held)
        : held(held)
    {
    }
    ~HeldObject()
    {
        if (!held)
            return;
        freeing = true;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
std::atomic<bool> HeldObject::freeing {false};
std::atomic<bool> HeldObject::release {false};

} // namespace

// A pool destroyed while the timer frees its objects waits until the timer is done with it.
TEST_F(WorkAreaPoolTest, APoolOutlivesTheTimersTrimOfIt)
{
    const std::chrono::milliseconds age(20);
    setIdlePoolRuleForTesting(kWarmIdleObjects, age);
    HeldObject::freeing = false;
    HeldObject::release = false;
    auto pool = std::make_unique<IdlePool<HeldObject>>();
    // Whatever fails, the pool's objects can be freed at the end.
    const struct Release
    {
        ~Release() { HeldObject::release = true; }
    } releaseAtEnd;
    // The timer frees the older one; the warm one goes with the pool.
    pool->give(std::make_unique<HeldObject>(true));
    pool->give(std::make_unique<HeldObject>(false));
    advanceHandClock(age + std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([] { return HeldObject::freeing.load(); }));

    std::atomic<bool> destroyed {false};
    std::thread destroyer([&] {
        pool.reset();
        destroyed = true;
    });
    // However long this waits, the pool must stay while the timer frees its object.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load());
    HeldObject::release = true;
    const bool left = eventually([&] { return destroyed.load(); });
    if (!left)
        wakeIdlePoolTimerForTesting(); // lets the test end
    destroyer.join();
    EXPECT_TRUE(left);
}

TEST_F(WorkAreaPoolTest, ConsecutiveRendersOnNewThreadsReuseOneArea)
{
    hostKind = 3;
    WorkArea *seen[2] = {};
    const float *buffers[2] = {};
    WorkArea::ToneKey keys[2];
    std::size_t tableSizes[2] = {};
    for (int render = 0; render < 2; ++render) {
        std::thread([&, render] {
            auto lease = acquireWorkArea();
            seen[render] = &lease.area();
            keys[render] = lease->toneKey;
            tableSizes[render] = lease->toneTable.size();
            lease->prepare({0, 0}, {320, 200}, DataStorage::PixelFormat(0x1Cu, DataStorage::kTypeF32));
            ASSERT_TRUE(lease->sizeFor(320, 200));
            buffers[render] = lease->squareA.data();
            lease->toneKey = {12, -7};
            lease->toneTable.assign(257, 0.5f);
        }).join();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(buffers[0], buffers[1]);
    // Returned areas keep their buffers but not their glow planes.
    EXPECT_EQ(seen[1]->glowPlane1.channelCount(), 0);
    EXPECT_EQ(seen[1]->glowPlane2.channelCount(), 0);
    EXPECT_EQ(keys[1], (WorkArea::ToneKey {12, -7}));
    EXPECT_EQ(tableSizes[1], 257u);
}

TEST_F(WorkAreaPoolTest, OnlyHostKindOneUsesTheProcessWideArea)
{
    hostKind = 1;
    WorkArea *shared = nullptr;
    {
        auto lease = acquireWorkArea();
        shared = &lease.area();
    }
    for (int kind : {0, 3, 4, -7}) {
        SCOPED_TRACE(kind);
        hostKind = kind;
        auto lease = acquireWorkArea();
        EXPECT_NE(&lease.area(), shared);
    }
    hostKind = 1;
    auto again = acquireWorkArea();
    EXPECT_EQ(&again.area(), shared);
}

TEST_F(WorkAreaPoolTest, ProcessWideLeaseIsExclusive)
{
    hostKind = 1;
    std::atomic<bool> granted {false};
    WorkArea *first = nullptr;
    WorkArea *second = nullptr;
    std::thread other;
    {
        auto lease = acquireWorkArea();
        first = &lease.area();
        other = std::thread([&] {
            auto l = acquireWorkArea();
            second = &l.area();
            granted = true;
        });
        // However long this waits, the second lease must not be granted meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(granted.load());
    }
    other.join();
    EXPECT_TRUE(granted.load());
    EXPECT_EQ(first, second);
}

TEST_F(WorkAreaPoolTest, ReuseOffFreesEveryArea)
{
    setWorkAreaReuseForTesting(false);
    {
        auto lease = acquireWorkArea();
    }
    EXPECT_EQ(idleWorkAreaCountForTesting(), 0u);
}

TEST_F(WorkAreaPoolTest, PoisonFillsReturnedBuffers)
{
    poisonReturnedWorkAreasForTesting(true);
    {
        auto lease = acquireWorkArea();
        ASSERT_TRUE(lease->sizeFor(16, 8));
    }
    auto lease = acquireWorkArea();
    ASSERT_EQ(lease->bufferTemp.size(), 128u);
    EXPECT_TRUE(std::isnan(lease->bufferTemp[0]));
    EXPECT_TRUE(std::isnan(lease->squareC.back()));
    EXPECT_EQ(lease->byteBuffer[3], 0xCD);
}
