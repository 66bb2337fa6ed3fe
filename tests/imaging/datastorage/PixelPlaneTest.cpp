/*
 * Tests the planar pixel container and its conversion to and from interleaved buffers. Most cases
 * load a plane with setData from seeded random bytes, read it back with getData and compare the
 * bytes, with guard values around everything that must stay untouched. Comparing channel pointers
 * and tile ids shows whether storage is still shared or has been detached by a write. Channels are
 * addressed by id rather than position, so the format tables that map ids to offsets are tested
 * first. The last two tests run swaps and imports on several threads.
 */
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/kernel/HardwareThreads.h"

namespace Kesto::test {
namespace {

using namespace Kesto::DataStorage;

// Ids are listed in memory order: id 13 is byte 0 of a pixel, then 2, 3 and 4, one byte each. As a
// mask the same set is (1 << 13) | 0x1C.
const PixelFormat kArgb8({13, 2, 3, 4}, kTypeU8);

// The standard fixes the output of std::mt19937, so a seed gives the same bytes on every platform
// and a failure can be repeated. Each byte is the low 8 bits of one draw.
std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed)
{
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto &b : v)
        b = std::uint8_t(rng());
    return v;
}

TEST(PixelFormatTest, OffsetsIndexesAndCommonType)
{
    const PixelFormat &f = kArgb8;
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.offsets[0], 0);
    EXPECT_EQ(f.offsets[3], 3);
    EXPECT_EQ(f.pixelBytes, 4);
    EXPECT_EQ(f.commonType, kTypeU8);
    EXPECT_EQ(f.indexOf[13], 0);
    EXPECT_EQ(f.indexOf[4], 3);
    // -1 marks an id that the format does not hold, which keeps it apart from position 0.
    EXPECT_EQ(f.indexOf[5], -1);

    // In the mask form bit n selects id n, in ascending order: 0x1C = 4 + 8 + 16 gives ids 2, 3,
    // 4. Floats take 4 bytes, hence offsets 0, 4, 8 and 12 bytes per pixel.
    const PixelFormat rgb(0x1Cu, kTypeF32);
    ASSERT_EQ(rgb.count, 3);
    EXPECT_EQ(rgb.entries[0].id, 2);
    EXPECT_EQ(rgb.entries[2].id, 4);
    EXPECT_EQ(rgb.entries[1].type, kTypeF32);
    EXPECT_EQ(rgb.offsets[1], 4);
    EXPECT_EQ(rgb.offsets[2], 8);
    EXPECT_EQ(rgb.pixelBytes, 12);

    const PixelFormat empty(0u, kTypeU8);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.pixelBytes, 0);
    EXPECT_EQ(empty.commonType, 0);

    // A repeated id keeps its first position in indexOf but still takes up space: three entries of
    // 2 bytes make 6.
    const PixelFormat dup({2, 2, 0}, kTypeU16);
    EXPECT_EQ(dup.indexOf[2], 0);
    EXPECT_EQ(dup.indexOf[0], 2);
    EXPECT_EQ(dup.pixelBytes, 6);
}

TEST(PixelFormatTest, InputBeyondTheTablesIsIgnored)
{
    struct Case {
        const char *name;
        PixelFormat format;
        int count;
        int lastId;
    };
    std::vector<int> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(i + 1);
    // Rejected ids leave no gap: {2, 31, 3} becomes two entries with 3 last. Only 16 entries fit,
    // so ids 1 to 17 end at 16, and the full mask, which starts at id 0, ends at 15.
    const Case cases[] = {
        {"17 ids", PixelFormat(seventeen, kTypeU8), 16, 16},
        {"id 31", PixelFormat({2, 31, 3}, kTypeU8), 2, 3},
        {"id -1", PixelFormat({-1, 2, INT_MAX}, kTypeU8), 1, 2},
        {"mask 0xFFFFFFFF", PixelFormat(0xFFFFFFFFu, kTypeU8), 16, 15},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.format.count, c.count) << c.name;
        EXPECT_EQ(c.format.entries[c.count - 1].id, c.lastId) << c.name;
        EXPECT_EQ(c.format.pixelBytes, c.count) << c.name;
        // A lookup must give -1 or a kept position. An index at or above count would point to an
        // entry that was dropped.
        for (int id = 0; id < PixelFormat::kChannelIds; ++id)
            EXPECT_LT(c.format.indexOf[id], c.count) << c.name;
    }
}

TEST(PixelPlaneTest, ConstructionCopiesAndTags)
{
    PixelPlane plane(kArgb8, {100, 70});
    EXPECT_EQ(plane.channelCount(), 4);
    EXPECT_EQ(plane.commonType(), kTypeU8);
    // The plane has no channel 0; asking for id 0 returns the common type. Any other absent id,
    // such as 5, returns 0.
    EXPECT_EQ(plane.channelType(0), kTypeU8);
    EXPECT_EQ(plane.channelType(5), 0);
    EXPECT_EQ(plane.channelMask(PixelPlane::kAllChannels), (1u << 13) | 0x1Cu);
    EXPECT_EQ(plane.tilesX(), 2);
    EXPECT_EQ(plane.refCount(), 0);
    // Two channels and two tile positions are compared on purpose: new channels start out on one
    // shared zero tile, so nothing is allocated per tile until a write.
    EXPECT_EQ(tileId(*plane.channel(2), 0), tileId(*plane.channel(13), 1));

    PixelPlane other(PixelFormat(0x1Cu, kTypeF32), {10, 10});
    // A tag belongs to the plane object and not to its contents. A copy gets its own, while swap
    // and assignment move channels and sizes but leave both tags in place.
    const int tagA = plane.tag(), tagB = other.tag();
    const PixelPlane copy(plane);
    EXPECT_NE(copy.tag(), tagA);
    EXPECT_EQ(copy.channel(2), plane.channel(2));
    plane.swap(other);
    EXPECT_EQ(plane.tag(), tagA);
    EXPECT_EQ(other.tag(), tagB);
    EXPECT_EQ(plane.width(), 10);
    EXPECT_EQ(other.channelCount(), 4);
    plane = copy;
    EXPECT_EQ(plane.tag(), tagA);
    EXPECT_EQ(plane.channel(13), copy.channel(13));
    PixelPlane& same = plane; // spelled out, self-assignment draws a warning
    plane = same;
    plane.swap(plane);
    EXPECT_EQ(plane.channelCount(), 4);
}

TEST(PixelPlaneTest, TypeZeroEntryThrowsAndReleasesEverything)
{
    const DataChannel warm({1, 1}, kTypeU8); // the zero tile is the cache's, not the plane's
    // Counted after the warm-up; a zero tile first created during the failing constructions would
    // otherwise look like a leak.
    const long before = DataStorage::liveTileCountForTesting();
    const PixelFormat bad({2, 3}, 0);
    try {
        PixelPlane p(bad, {300, 300});
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "DataChannel with element size = 0");
    }
    // The bad type comes last, behind two valid channels, so this also covers a constructor that
    // fails after part of its work is done.
    PixelFormat mixed({2, 3, 4}, kTypeU8);
    mixed.entries[2].type = 0;
    EXPECT_THROW(PixelPlane(mixed, {300, 300}), std::runtime_error);
    EXPECT_EQ(DataStorage::liveTileCountForTesting(), before);
}

TEST(PixelPlaneTest, CommonTypeFollowsTheChannels)
{
    PixelPlane plane(kArgb8, {80, 80});
    const std::uint8_t full = 255;
    for (int id : {13, 2, 3, 4})
        plane.channelForWrite(id)->fill(plane.rect(), &full);
    // Changing the type converts the stored values to the new scale, 255 in 8 bits becoming 1.0f.
    // Pixel (79, 79) is the last of the plane, so the conversion has to reach the far corner.
    plane.setChannelType(2, kTypeF32);
    EXPECT_EQ(plane.channelType(2), kTypeF32);
    EXPECT_EQ(elementAt<float>(*plane.channel(2), 79, 79), 1.0f);
    // Mixed types have no common type, reported as 0. It returns once the last channel has been
    // converted.
    EXPECT_EQ(plane.commonType(), 0);
    for (int id : {13, 3, 4})
        plane.setChannelType(id, kTypeF32);
    EXPECT_EQ(plane.commonType(), kTypeF32);
    EXPECT_EQ(plane.channelType(0), kTypeF32);
    EXPECT_EQ(plane.channelCount(), 4);
    // Setting the type of an absent id adds that channel, so the count goes from 4 to 5. Ids 0 and
    // 31 below are ignored and add nothing.
    plane.setChannelType(7, kTypeU16);
    EXPECT_EQ(plane.channelCount(), 5);
    EXPECT_EQ(plane.commonType(), 0);
    plane.setChannelType(0, kTypeU8);
    plane.setChannelType(31, kTypeU8);
    EXPECT_EQ(plane.channelCount(), 5);
}

TEST(PixelPlaneTest, RoundTripKeepsPaddingAndSharedCopies)
{
    const int w = 1000, h = 700;
    // The 17 extra bytes make a row of 4017, which is no multiple of the pixel size, so code that
    // derives the row step from the width fails from row 1 on.
    const unsigned rowBytes = unsigned(4 * w + 17);
    const auto frame = randomBytes(std::size_t(rowBytes) * h, 1);
    PixelPlane plane(kArgb8, {w, h});
    // This copy shares every channel with the plane, so the import below must detach them before
    // it writes.
    const PixelPlane before(plane);
    setData(plane, plane.rect(), frame.data(), rowBytes, kArgb8);
    std::vector<std::uint8_t> out(frame.size(), 0xA5);
    getData(plane, plane.rect(), out.data(), rowBytes, kArgb8);
    for (int y = 0; y < h; ++y) {
        const std::size_t row = std::size_t(y) * rowBytes;
        ASSERT_EQ(std::memcmp(&frame[row], &out[row], std::size_t(4 * w)), 0) << "row " << y;
        for (unsigned i = unsigned(4 * w); i < rowBytes; ++i)
            ASSERT_EQ(out[row + i], 0xA5) << "row " << y;
    }
    // The copy taken before still reads zero, and no longer shares the channels.
    EXPECT_NE(before.channel(2), plane.channel(2));
    for (unsigned char v : allBytes(*before.channel(3)))
        ASSERT_EQ(v, 0);
}

TEST(PixelPlaneTest, RectanglesAreClippedAndAddressedAsPassed)
{
    struct Case {
        const char *name;
        Rect rect;
    };
    // Each rectangle sticks out of the 100 x 50 plane, misses it, or has no area.
    const Case cases[] = {
        {"10 past the right edge", {60, 5, 110, 20}},
        {"negative origin", {-7, -3, 20, 15}},
        {"fully outside", {100, 0, 150, 10}},
        {"empty", {10, 10, 10, 30}},
        {"reversed", {30, 30, 10, 10}},
    };
    PixelPlane plane(kArgb8, {100, 50});
    const auto frame = randomBytes(100 * 50 * 4, 2);
    setData(plane, plane.rect(), frame.data(), 0, kArgb8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A reversed rectangle has a negative width, here 10 - 30 = -20. Clamped to 0, it leaves a
        // buffer of just the 8 guard bytes.
        const int w = std::max(c.rect.width(), 0), h = std::max(c.rect.height(), 0);
        std::vector<std::uint8_t> buf(std::size_t(w) * std::size_t(h) * 4 + 8, 0xEE);
        getData(plane, c.rect, buf.data(), 0, kArgb8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The buffer is laid out for the rectangle as passed, not for its clipped part.
                // With {-7, -3, 20, 15} the rows are 27 pixels wide and plane pixel (0, 0) is at
                // column 7 of row 3, byte (3 * 27 + 7) * 4 = 352.
                const int px = c.rect.left + x, py = c.rect.top + y;
                const bool in = px >= 0 && px < 100 && py >= 0 && py < 50;
                for (int b = 0; b < 4; ++b) {
                    const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(b);
                    const std::uint8_t want = in ? frame[(std::size_t(py) * 100 + std::size_t(px)) * 4 + std::size_t(b)] : 0xEE;
                    ASSERT_EQ(buf[i], want) << x << "," << y;
                }
            }
        for (std::size_t i = std::size_t(w) * std::size_t(h) * 4; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], 0xEE);

        // Writing back through the same rectangle changes only the clipped pixels.
        PixelPlane target(kArgb8, {100, 50});
        std::vector<std::uint8_t> ones(buf.size(), 1);
        setData(target, c.rect, ones.data(), 0, kArgb8);
        std::vector<std::uint8_t> all(100 * 50 * 4);
        getData(target, target.rect(), all.data(), 0, kArgb8);
        for (int py = 0; py < 50; ++py)
            for (int px = 0; px < 100; ++px) {
                const bool in = !c.rect.isEmpty() && px >= c.rect.left && px < c.rect.right && py >= c.rect.top
                    && py < c.rect.bottom;
                // The target starts at zero and the source is all ones, so byte 1 of a pixel,
                // channel 2, tells whether that pixel was written.
                ASSERT_EQ(all[(std::size_t(py) * 100 + std::size_t(px)) * 4 + 1], in ? 1 : 0) << px << "," << py;
            }
    }
}

TEST(PixelPlaneTest, MissingChannelsOnExport)
{
    PixelPlane rgb(PixelFormat(0x1Cu, kTypeU8), {70, 3});
    const std::uint8_t v = 9;
    rgb.channelForWrite(3)->fill(rgb.rect(), &v);

    std::vector<std::uint8_t> u8(70 * 3 * 4, 0x11);
    getData(rgb, rgb.rect(), u8.data(), 0, kArgb8);
    for (std::size_t p = 0; p < 70 * 3; ++p) {
        // The plane has no channel 13, yet the export writes it as full scale in the target type:
        // 255, 65535 or 1.0f.
        ASSERT_EQ(u8[p * 4], 255);
        ASSERT_EQ(u8[p * 4 + 2], 9);
    }
    std::vector<std::uint16_t> u16(70 * 3 * 4, 0x1111);
    getData(rgb, rgb.rect(), u16.data(), 0, PixelFormat({13, 2, 3, 4}, kTypeU16));
    EXPECT_EQ(u16[0], 65535);
    EXPECT_EQ(u16[4 * 69], 65535);
    std::vector<float> f32(70 * 3 * 4, -1.0f);
    getData(rgb, rgb.rect(), f32.data(), 0, PixelFormat({13, 2, 3, 4}, kTypeF32));
    EXPECT_EQ(f32[0], 1.0f);
    // 70 x 3 is 210 pixels, so index 209 is the last one; the fill must not stop after the first
    // row or tile.
    EXPECT_EQ(f32[4 * 209], 1.0f);

    // Missing channel 5 leaves its bytes as they were; opaque targets are never filled.
    struct Case {
        const char *name;
        PixelFormat format;
        // Start of the byte range within each pixel that must still hold 0x77 after the export;
        // bytes gives its length.
        int untouchedOffset;
        int bytes;
    };
    // The constructor gives all entries one type, so this mixed format is patched by hand. Type 4
    // takes 4 bytes, which moves channel 3 to offset 4 and makes a pixel 5 bytes; offsets and
    // pixelBytes must be kept in step with the entry.
    PixelFormat opaqueAlpha({13, 3}, kTypeU8);
    opaqueAlpha.entries[0].type = 4;
    opaqueAlpha.offsets[1] = 4;
    opaqueAlpha.pixelBytes = 5;
    PixelFormat opaqueGreen({3}, 4);
    const Case cases[] = {
        {"missing channel 5", PixelFormat({5, 3}, kTypeU8), 0, 1},
        {"opaque type for a missing alpha", opaqueAlpha, 0, 4},
        {"opaque type for a uniform tile", opaqueGreen, 0, 4},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> buf(std::size_t(70 * 3 * c.format.pixelBytes), 0x77);
        getData(rgb, rgb.rect(), buf.data(), 0, c.format);
        for (std::size_t p = 0; p < 70 * 3; ++p)
            for (int b = 0; b < c.bytes; ++b)
                ASSERT_EQ(buf[p * std::size_t(c.format.pixelBytes) + std::size_t(c.untouchedOffset + b)], 0x77) << c.name;
    }

    // An id listed twice reads into its first position only.
    const PixelFormat twice({2, 2}, kTypeU8);
    rgb.channelForWrite(2)->fill(rgb.rect(), &v);
    std::vector<std::uint8_t> pairs(70 * 3 * 2, 0x33);
    getData(rgb, rgb.rect(), pairs.data(), 0, twice);
    for (std::size_t p = 0; p < 70 * 3; ++p) {
        ASSERT_EQ(pairs[p * 2], 9);
        ASSERT_EQ(pairs[p * 2 + 1], 0x33);
    }

    // Import never creates a channel.
    const auto frame = randomBytes(70 * 3 * 4, 3);
    setData(rgb, rgb.rect(), frame.data(), 0, kArgb8);
    EXPECT_FALSE(rgb.hasChannel(13));
    // Pixel 1, fourth byte: 1 * 4 + 3 = 7. The channels that do exist are still imported.
    EXPECT_EQ(elementAt<std::uint8_t>(*rgb.channel(4), 1, 0), frame[7]);
}

TEST(PixelPlaneTest, CopySharesWholePlanesAndCopiesChannels)
{
    PixelPlane src(kArgb8, {130, 90});
    const auto frame = randomBytes(130 * 90 * 4, 4);
    setData(src, src.rect(), frame.data(), 0, kArgb8);
    const unsigned all = src.channelMask(PixelPlane::kAllChannels);

    PixelPlane whole(kArgb8, {130, 90});
    // With every channel in the mask, the same format and size and no offset, the copy takes over
    // the channel objects themselves instead of their tiles.
    whole.copy(src, all, src.rect(), {0, 0});
    EXPECT_EQ(whole.channel(2), src.channel(2));

    // One present channel missing from the mask: channel by channel, tiles still shared.
    PixelPlane partial(kArgb8, {130, 90});
    partial.copy(src, all & ~(1u << 13), src.rect(), {0, 0});
    EXPECT_NE(partial.channel(2), src.channel(2));
    EXPECT_EQ(tileId(*partial.channel(2), 0), tileId(*src.channel(2), 0));
    EXPECT_EQ(allBytes(*partial.channel(3)), allBytes(*src.channel(3)));
    for (unsigned char a : allBytes(*partial.channel(13)))
        ASSERT_EQ(a, 0);

    // Different common types: no sharing, values converted.
    PixelPlane floats(PixelFormat({13, 2, 3, 4}, kTypeF32), {130, 90});
    floats.copy(src, all, src.rect(), {0, 0});
    // Byte (6 * 130 + 5) * 4 + 3 = 3143 of the frame is channel 4 at (5, 6); 8-bit values are
    // divided by 255.
    EXPECT_FLOAT_EQ(elementAt<float>(*floats.channel(4), 5, 6), float(frame[(6 * 130 + 5) * 4 + 3]) / 255.0f);

    // Offset copy clipped to the destination; a plane copied onto itself reads a snapshot.
    PixelPlane self(src);
    // Destination (x, y) receives source (x - 1, y - 2), and what falls past the right and bottom
    // edges is dropped. Since source and destination overlap, reading pixels already overwritten
    // would break the check at (129, 89), which expects source (128, 87).
    self.copy(self, 1u << 2, {0, 0, 130, 90}, {1, 2});
    const auto shifted = allBytes(*self.channel(2));
    const auto original = allBytes(*src.channel(2));
    EXPECT_EQ(shifted[2 * 130 + 1], original[0]);
    EXPECT_EQ(shifted[89 * 130 + 129], original[87 * 130 + 128]);
    EXPECT_EQ(shifted[0], original[0]);
    EXPECT_EQ(allBytes(*src.channel(2)), original);
}

// The two threads name the planes in opposite order. If swap locked its own plane first and the
// argument second, each thread could end up waiting for the other; such a failure shows as a hang,
// not as a failed check.
TEST(PixelPlaneConcurrency, OppositeSwapsFinish)
{
    PixelPlane a(kArgb8, {10, 10});
    PixelPlane b(PixelFormat(0x1Cu, kTypeF32), {20, 20});
    std::thread t1([&] {
        for (int i = 0; i < 100000; ++i)
            a.swap(b);
    });
    std::thread t2([&] {
        for (int i = 0; i < 100000; ++i)
            b.swap(a);
    });
    t1.join();
    t2.join();
    // 4 + 3 channels, whichever plane holds which set at the end.
    EXPECT_EQ(a.channelCount() + b.channelCount(), 7);
}

TEST(PixelPlaneConcurrency, ParallelImportDetachesSharedChannelsOnce)
{
    Kesto::setHardwareThreadsForTesting(8);
    PixelPlane plane(kArgb8, {640, 512});
    const PixelPlane copy(plane);
    const auto frame = randomBytes(640 * 512 * 4, 5);
    setData(plane, plane.rect(), frame.data(), 0, kArgb8);
    for (int id : {13, 2, 3, 4}) {
        EXPECT_NE(plane.channel(id), copy.channel(id));
        // One owner on each side: the plane has let go of the shared channel and holds its
        // replacement alone, however many workers asked for write access.
        EXPECT_EQ(plane.channel(id)->refCount(), 1);
        EXPECT_EQ(copy.channel(id)->refCount(), 1);
    }
    std::vector<std::uint8_t> out(frame.size());
    getData(plane, plane.rect(), out.data(), 0, kArgb8);
    // If two workers each detached the same channel, the writes to one of the copies would be lost
    // and show up here.
    EXPECT_EQ(out, frame);
    for (unsigned char v : allBytes(*copy.channel(2)))
        ASSERT_EQ(v, 0);
}

} // namespace
} // namespace Kesto::test
