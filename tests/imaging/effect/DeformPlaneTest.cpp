/*
 * Covers a cache that serves single 8-bit samples of a channel from six tile entries, and a deform
 * step that rewrites a plane in place. The cache tests read samples of a known formula and follow
 * the loads, the last entry and the entry rectangles, so expectations depend on the pixel calls
 * before them. The deform tests compare the plane with a reference result or with its state before
 * the step.
 */
#include "DeformTestSupport.h"
#include "imaging/datastorage/DataChannel.h"
#include "imaging/effect/Deform.h"
#include "reference/ReferenceDeform.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kesto;
using Kesto::DataStorage::DataChannel;
using Kesto::DataStorage::PixelPlane;
using Kesto::Reference::Planes;

namespace {

// A 448 x 130 u8 channel (7 x 3 tiles) whose sample (x, y) is (x + 3 y) mod 256.
DataChannel patternChannel()
{
    // 448 = 7 * 64 gives one tile column more than the cache has entries; 130 = 2 * 64 + 2 leaves
    // a bottom tile row holding only two rows of samples.
    const int w = 448, h = 130;
    DataChannel channel(Size {w, h}, DataStorage::kTypeU8);
    std::vector<std::uint8_t> values(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[y * w + x] = std::uint8_t((x + 3 * y) & 255);
    DataStorage::setData(channel, Rect {0, 0, w, h}, values.data(), unsigned(w));
    return channel;
}

Rect tileRect(int tx, int ty)
{
    // Right and bottom are exclusive, and edge tiles keep the full size: tileRect(6, 2) spans rows
    // 128 to 191 although the channel ends at row 129.
    return {tx * 64, ty * 64, tx * 64 + 64, ty * 64 + 64};
}

} // namespace

TEST(TileCache6Test, ReadsTheSamplesOfTheChannel)
{
    const DataChannel channel = patternChannel();
    TileCache6 cache;
    cache.attach(&channel);
    // The points fall into 4 tile columns and 3 tile rows, 12 tiles for six entries, so values
    // must stay right while entries are being replaced.
    for (int y : {0, 1, 63, 64, 100, 129})
        for (int x : {0, 5, 63, 64, 200, 447})
            ASSERT_EQ(*cache.pixel({x, y}), std::uint8_t((x + 3 * y) & 255)) << x << ',' << y;
}

TEST(TileCache6Test, FreshCacheHasSixFreeEntries)
{
    const DataChannel channel = patternChannel();
    TileCache6 cache;
    cache.attach(&channel);
    EXPECT_EQ(cache.lastEntryForTesting(), -1);
    for (int i = 0; i < TileCache6::kEntries; ++i)
        EXPECT_TRUE(cache.entryRectForTesting(i).isEmpty()) << i;

    // Loads tile (1, 1) into entry 0; otherwise the checks after the second attach would hold even
    // if attach reset nothing.
    cache.pixel({70, 70});
    cache.attach(&channel);
    EXPECT_EQ(cache.lastEntryForTesting(), -1);
    EXPECT_TRUE(cache.entryRectForTesting(0).isEmpty());
}

// Tiles (0, 0) to (5, 0) fill the six entries in order; the seventh tile replaces entry
// (last + 1) mod 6 = 0, and going back to (0, 0) then loads into entry 1.
TEST(TileCache6Test, WalkAcrossSevenTilesReplacesRoundRobin)
{
    const DataChannel channel = patternChannel();
    TileCache6 cache;
    cache.attach(&channel);
    for (int t = 0; t < 7; ++t) {
        // Row 20 adds 3 * 20 = 60, and the sum wraps at 256: t = 3 gives 192 + 10 + 60 = 262,
        // stored as 6.
        const std::uint8_t v = *cache.pixel({t * 64 + 10, 20});
        EXPECT_EQ(v, std::uint8_t((t * 64 + 10 + 60) & 255));
        EXPECT_EQ(cache.loadCountForTesting(), t + 1);
    }
    EXPECT_EQ(cache.lastEntryForTesting(), 0);
    EXPECT_EQ(cache.entryRectForTesting(0), tileRect(6, 0));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(cache.entryRectForTesting(i), tileRect(i, 0)) << i;

    EXPECT_EQ(*cache.pixel({3, 4}), std::uint8_t(3 + 12));
    EXPECT_EQ(cache.loadCountForTesting(), 8);
    EXPECT_EQ(cache.lastEntryForTesting(), 1);
    EXPECT_EQ(cache.entryRectForTesting(1), tileRect(0, 0));

    // Inside the last entry's tile: no load, whichever corner.
    for (Point p : {Point {0, 0}, Point {63, 63}, Point {63, 0}, Point {0, 63}})
        cache.pixel(p);
    EXPECT_EQ(cache.loadCountForTesting(), 8);
    EXPECT_EQ(cache.lastEntryForTesting(), 1);

    // Inside another used entry's tile: found by the scan, no load, and it becomes last.
    EXPECT_EQ(*cache.pixel({5 * 64 + 1, 1}), std::uint8_t((5 * 64 + 1 + 3) & 255));
    EXPECT_EQ(cache.loadCountForTesting(), 8);
    // By the (last + 1) mod 6 rule the next load would now replace entry 0, not entry 2.
    EXPECT_EQ(cache.lastEntryForTesting(), 5);
}

TEST(TileCache6Test, EdgeTilesAndTheSecondTileRow)
{
    const DataChannel channel = patternChannel();
    TileCache6 cache;
    cache.attach(&channel);
    EXPECT_EQ(*cache.pixel({447, 129}), std::uint8_t((447 + 3 * 129) & 255));
    EXPECT_EQ(cache.entryRectForTesting(0), tileRect(6, 2));
    EXPECT_EQ(*cache.pixel({64, 64}), std::uint8_t((64 + 192) & 255));
    EXPECT_EQ(cache.entryRectForTesting(1), tileRect(1, 1));
}

#ifdef NDEBUG
// A caller error: release builds answer a zero sample and load nothing.
TEST(TileCache6Test, PointOutsideTheChannelReadsZero)
{
    const DataChannel channel = patternChannel();
    TileCache6 cache;
    cache.attach(&channel);
    for (Point p : {Point {-1, 0}, Point {0, -1}, Point {448, 0}, Point {0, 130},
                    Point {INT_MAX, INT_MAX}, Point {INT_MIN, 5}}) {
        const std::uint8_t *v = cache.pixel(p);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, 0);
    }
    EXPECT_EQ(cache.loadCountForTesting(), 0);

    // Past the edge of the channel but inside the loaded edge tile's rectangle.
    EXPECT_EQ(*cache.pixel({447, 129}), std::uint8_t((447 + 3 * 129) & 255));
    // Row 130 lies inside entry 0's rectangle, so a rectangle hit alone must not decide the
    // answer; the channel's own height counts too.
    EXPECT_EQ(*cache.pixel({447, 130}), 0);
    EXPECT_EQ(*cache.pixel({447, 191}), 0);
    EXPECT_EQ(cache.loadCountForTesting(), 1);

    TileCache6 detached;
    detached.attach(nullptr);
    EXPECT_EQ(*detached.pixel({0, 0}), 0);
}
#endif

// The tiled, parallel step against the plain reading on whole buffers; a copy of the plane
// taken before keeps the old frame.
TEST(DeformPlaneTest, MatchesTheReferenceAtAnyThreadCountAndLeavesCopiesAlone)
{
    struct Case
    {
        int w, h, refraction, wavelen, seed;
    };
    // Sizes range from 2 x 2 over exactly one tile (64 x 64) and strips 3 samples thin to 301 x
    // 170 with partial tiles on both edges; seeds include -1 and INT_MAX.
    const Case cases[] = {
        {130, 97, 100, 5, 0}, {64, 64, 250, 7, -1},          {200, 3, 100, 5, 11},
        {3, 150, 60, 5, 2},   {301, 170, 1000, 20, INT_MAX}, {2, 2, 100, 5, 1},
    };
    for (const Case &c : cases) {
        const Planes src = Testing::busyPlanes(c.w, c.h);
        const Planes expected = Reference::deform(src, c.w, c.h, c.refraction, c.wavelen, c.seed);
        for (int threads : {1, 8}) {
            // The guard needs a name: a temporary would be destroyed at the end of this statement,
            // before makeDeform runs.
            const Testing::ThreadCountGuard guard(threads);
            PixelPlane plane = Testing::planeFrom(src, c.w, c.h);
            // If both planes share samples, a write without detaching first would change this copy
            // too and fail the last check.
            const PixelPlane copy(plane);
            makeDeform(plane, Size {c.w, c.h}, c.refraction, c.wavelen, c.seed);
            ASSERT_EQ(Testing::planesOf(plane), expected)
                << c.w << 'x' << c.h << " threads " << threads;
            ASSERT_EQ(Testing::planesOf(copy), src);
        }
    }
}

TEST(DeformPlaneTest, FlatPlaneStaysFlat)
{
    // Each channel has its own level, so blending within a channel changes nothing, while mixed-up
    // channels or zeros read past the edge would show.
    const Planes flat
        = {std::vector<std::uint8_t>(200 * 150, 9), std::vector<std::uint8_t>(200 * 150, 99),
           std::vector<std::uint8_t>(200 * 150, 199)};
    PixelPlane plane = Testing::planeFrom(flat, 200, 150);
    makeDeform(plane, Size {200, 150}, 300, 5, 3);
    EXPECT_EQ(Testing::planesOf(plane), flat);
}

TEST(DeformPlaneTest, PlanesItCannotDeformAreLeftUnchanged)
{
    const Planes src = Testing::busyPlanes(1, 1);
    PixelPlane tiny = Testing::planeFrom(src, 1, 1);
    makeDeform(tiny, Size {1, 1}, 100, 5, 0);
    EXPECT_EQ(Testing::planesOf(tiny), src);

    PixelPlane floats(DataStorage::PixelFormat({2, 3, 4}, DataStorage::kTypeF32), Size {40, 40});
    const PixelPlane before(floats);
    makeDeform(floats, Size {40, 40}, 100, 5, 0);
    for (int id : {2, 3, 4})
        EXPECT_EQ(floats.channel(id), before.channel(id)); // never detached for writing

    // The sample type fits but channel 4 is absent; the step must give up without creating it.
    PixelPlane noBlue(DataStorage::PixelFormat({2, 3}, DataStorage::kTypeU8), Size {40, 40});
    makeDeform(noBlue, Size {40, 40}, 100, 5, 0);
    EXPECT_FALSE(noBlue.hasChannel(4));
}
