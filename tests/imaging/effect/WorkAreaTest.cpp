#include "imaging/effect/WorkArea.h"
#include "imaging/effect/FilterCoreDetail.h"
#include "imaging/datastorage/ElementType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

using namespace Kesto;

namespace {

class WorkAreaPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        hostKind = 0;
        setWorkAreaReuseForTesting(true);
        setMaxIdleWorkAreasForTesting(kMaxIdleWorkAreas);
        poisonReturnedWorkAreasForTesting(false);
        clearWorkAreaPoolForTesting();
        FilterCoreDetail::clearPlanarFramePool();
    }
};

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

// Each render holds a work area and a planar frame. Once two overlapping renders have
// ended, one of each stays warm for the next render and the other has been freed.
TEST_F(WorkAreaPoolTest, OverlappingRendersLeaveOneIdleAreaBehind)
{
    hostKind = 3;
    std::atomic<int> holding {0};
    auto render = [&] {
        const WorkAreaLease area = acquireWorkArea();
        const FilterCoreDetail::PlanarFrameLease frame;
        holding.fetch_add(1);
        while (holding.load() < 2)
            std::this_thread::yield();
    };
    std::thread first(render);
    std::thread second(render);
    first.join();
    second.join();
    EXPECT_EQ(idleWorkAreaCountForTesting(), 1u);
    EXPECT_EQ(FilterCoreDetail::idlePlanarFrameCountForTesting(), 1u);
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

TEST_F(WorkAreaPoolTest, PoolKeepsAtMostTheIdleLimit)
{
    {
        // Leases are neither copied nor moved, so six are held through heap holders.
        struct Holder
        {
            WorkAreaLease lease = acquireWorkArea();
        };
        std::vector<std::unique_ptr<Holder>> holders;
        for (int i = 0; i < 6; ++i)
            holders.push_back(std::make_unique<Holder>());
    }
    EXPECT_EQ(idleWorkAreaCountForTesting(), kMaxIdleWorkAreas);
    setMaxIdleWorkAreasForTesting(1);
    EXPECT_EQ(idleWorkAreaCountForTesting(), 1u);
    clearWorkAreaPoolForTesting();
    EXPECT_EQ(idleWorkAreaCountForTesting(), 0u);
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
