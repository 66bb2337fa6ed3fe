#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <immintrin.h>
#include <sched.h>

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "ConvertTestSupport.h"
#include "imaging/datastorage/ElementType.h"

namespace Kesto::test {
namespace {

using namespace Kesto::DataStorage;
using Writer = DataChannel::TileReadWrite;
using Reader = DataChannel::TileReadOnly;

TEST(DataChannelConstruct, FreshChannelsShareTheZeroTile)
{
    const DataChannel a({100, 100}, kTypeU8);
    const DataChannel b({500, 500}, kTypeU8);
    ASSERT_EQ(a.tileCount(), 4);
    EXPECT_EQ(a.tilesX(), 2);
    EXPECT_EQ(b.tileCount(), 64);
    for (int t = 0; t < a.tileCount(); ++t)
        EXPECT_EQ(tileId(a, t), tileId(b, 0));
    EXPECT_TRUE(a.isTileUniform(3));
    for (unsigned char v : allBytes(a))
        ASSERT_EQ(v, 0);

    const DataChannel f({70, 3}, kTypeF64);
    EXPECT_EQ(f.elementSize(), 8);
    EXPECT_EQ(elementAt<double>(f, 69, 2), 0.0);

    EXPECT_EQ(DataChannel({0, 5}, kTypeU8).tileCount(), 0);
    const DataChannel negative({-5, 10}, kTypeU8);
    EXPECT_EQ(negative.tileCount(), 0);
    EXPECT_EQ(negative.width(), 0);
    const DataChannel empty;
    EXPECT_EQ(empty.type(), kTypeU8);
    EXPECT_EQ(empty.size(), (Size{0, 0}));
    EXPECT_EQ(empty.tileCount(), 0);
}

TEST(DataChannelConstruct, InvalidTypesThrowWithoutAllocating)
{
    struct Case {
        int type;
        const char *text;
    };
    const Case cases[] = {
        {0, "DataChannel with element size = 0"},
        {-5, "DataChannel with invalid element type"},
        {256, "DataChannel with invalid element type"},
        {INT_MIN, "DataChannel with invalid element type"},
    };
    const DataChannel source({100, 100}, kTypeU8);
    for (const Case &c : cases) {
        const long before = liveTileCountForTesting();
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0)
                    DataChannel({100, 100}, c.type);
                else
                    DataChannel(source, c.type);
                ADD_FAILURE() << "no exception for type " << c.type;
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), c.text) << c.type;
            }
        }
        EXPECT_EQ(liveTileCountForTesting(), before) << c.type;
    }
}

TEST(DataChannelConstruct, TagsAndCounts)
{
    DataChannel a({10, 10}, kTypeU8);
    DataChannel b({20, 10}, kTypeF32);
    EXPECT_EQ(a.refCount(), 0);
    EXPECT_GT(a.tag(), 0);
    EXPECT_NE(a.tag(), b.tag());
    const int ta = a.tag(), tb = b.tag();
    const DataChannel c(a);
    EXPECT_NE(c.tag(), ta);
    EXPECT_NE(c.tag(), tb);
    a.swap(b);
    EXPECT_EQ(a.tag(), ta);
    EXPECT_EQ(b.tag(), tb);
    EXPECT_EQ(a.type(), kTypeF32);
    EXPECT_EQ(a.width(), 20);
    EXPECT_EQ(b.type(), kTypeU8);
    a.swap(a);
    EXPECT_EQ(a.width(), 20);
}

TEST(DataChannelCow, WritingACopyLeavesTheOriginal)
{
    DataChannel original = patternChannel(100, 100);
    const auto before = allBytes(original);
    DataChannel copy(original);
    EXPECT_EQ(tileId(copy, 0), tileId(original, 0));
    const long live = liveTileCountForTesting();
    {
        Writer w(&copy, 0, Writer::kModeSample);
        static_cast<std::uint8_t *>(w.data())[5] = 99;
    }
    EXPECT_EQ(liveTileCountForTesting(), live + 1);
    EXPECT_NE(tileId(copy, 0), tileId(original, 0));
    EXPECT_EQ(tileId(copy, 1), tileId(original, 1));
    EXPECT_EQ(allBytes(original), before);
    EXPECT_EQ(elementAt<std::uint8_t>(copy, 5, 0), 99);
    EXPECT_EQ(elementAt<std::uint8_t>(copy, 6, 0), before[6]);
}

TEST(DataChannelUniform, FillsAndTransfersShareTheValueTile)
{
    const std::uint8_t seven = 7;
    DataChannel reference({200, 130}, kTypeU8);
    reference.fill(reference.rect(), &seven);

    // Whole-channel fill: every slot refers to the same cached tile.
    DataChannel whole({100, 100}, kTypeU8);
    whole.fill({-5, -5, 500, 500}, &seven);
    for (int t = 0; t < whole.tileCount(); ++t)
        EXPECT_EQ(tileId(whole, t), tileId(reference, 0)) << t;

    // Partial fill: only the covered elements change.
    DataChannel partial = patternChannel(100, 100);
    auto expected = allBytes(partial);
    partial.fill({10, 20, 70, 90}, &seven);
    for (int y = 20; y < 90; ++y)
        for (int x = 10; x < 70; ++x)
            expected[std::size_t(y) * 100 + std::size_t(x)] = 7;
    EXPECT_EQ(allBytes(partial), expected);

    // setData of a whole interior tile of 7s shares the tile at once.
    DataChannel bulk = patternChannel(128, 128);
    std::vector<std::uint8_t> sevens(64 * 64, 7);
    setData(bulk, {0, 0, 64, 64}, sevens.data(), 64);
    EXPECT_EQ(tileId(bulk, 0), tileId(reference, 0));

    // A fill with the value a tile already holds keeps the tile as it is.
    const void *id = tileId(whole, 0);
    whole.fill({1, 1, 3, 3}, &seven);
    EXPECT_EQ(tileId(whole, 0), id);

    // Null means zero.
    whole.fill(whole.rect(), nullptr);
    EXPECT_EQ(tileId(whole, 0), tileId(DataChannel({1, 1}, kTypeU8), 0));
}

TEST(DataChannelUniform, SamplingWriterDefersTheCheckToTheNextRead)
{
    const std::uint8_t nine = 9;
    DataChannel nines({64, 64}, kTypeU8);
    nines.fill(nines.rect(), &nine);

    DataChannel c({128, 128}, kTypeU8);
    const long before = liveTileCountForTesting();
    {
        Writer w(&c, 3, Writer::kModeSample);
        std::memset(w.data(), 9, 64 * 64);
    }
    EXPECT_EQ(liveTileCountForTesting(), before + 1);
    EXPECT_EQ(liveTileCountForTesting(), before + 1); // nothing happens until a read
    EXPECT_TRUE(c.isTileUniform(3));
    EXPECT_EQ(liveTileCountForTesting(), before);
    EXPECT_EQ(tileId(c, 3), tileId(nines, 0));

    // The same through a reader attach.
    {
        Writer w(&c, 0, Writer::kModeSample);
        std::memset(w.data(), 9, 64 * 64);
    }
    EXPECT_EQ(liveTileCountForTesting(), before + 1);
    EXPECT_EQ(tileId(c, 0), tileId(nines, 0));
    EXPECT_EQ(liveTileCountForTesting(), before);

    // A tile whose samples agree but whose middle differs stays plain.
    {
        Writer w(&c, 0, Writer::kModeSample);
        auto *d = static_cast<std::uint8_t *>(w.data());
        std::memset(d, 9, 64 * 64);
        d[2000] = 1;
    }
    EXPECT_FALSE(c.isTileUniform(0));
    EXPECT_EQ(elementAt<std::uint8_t>(c, 2000 % 64, 2000 / 64), 1);
}

TEST(DataChannelUniform, EdgeTileComparesOnlyItsInsidePart)
{
    const std::uint8_t five = 5;
    DataChannel fives({64, 64}, kTypeU8);
    fives.fill(fives.rect(), &five);

    // The edge tiles of a 100 x 100 channel: in the last column only, in the last row
    // only, and in both. Outside the channel the tile holds another value.
    struct Case {
        int tile;
        int insideWidth, insideHeight;
    };
    for (const Case c : {Case{1, 36, 64}, Case{2, 64, 36}, Case{3, 36, 36}}) {
        for (int mode : {Writer::kModeSample, Writer::kModeCheck}) {
            SCOPED_TRACE("tile " + std::to_string(c.tile) + ", mode " + std::to_string(mode));
            DataChannel channel = patternChannel(100, 100);
            {
                Writer w(&channel, c.tile, mode);
                auto *d = static_cast<std::uint8_t *>(w.data());
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        d[y * 64 + x] = (x < c.insideWidth && y < c.insideHeight) ? 5 : 8;
            }
            EXPECT_EQ(tileId(channel, c.tile), tileId(fives, 0));
            const int lastX = (c.tile % 2) * 64 + c.insideWidth - 1;
            const int lastY = (c.tile / 2) * 64 + c.insideHeight - 1;
            EXPECT_EQ(elementAt<std::uint8_t>(channel, lastX, lastY), 5);
        }
    }
}

TEST(DataChannelCopy, SharesAlignedTilesAndConvertsTheRest)
{
    const DataChannel src = patternChannel(256, 256, 3);
    const auto srcBytes = allBytes(src);

    DataChannel aligned({256, 256}, kTypeU8);
    aligned.copy(src, {0, 0, 128, 128}, {64, 128});
    EXPECT_EQ(tileId(aligned, 2 * 4 + 1), tileId(src, 0));
    EXPECT_EQ(tileId(aligned, 3 * 4 + 2), tileId(src, 1 * 4 + 1));

    // Off the tile grid on either axis, even when the other axis is on it, whole
    // destination tiles are fed by parts of two source tiles: nothing may be shared.
    for (const Point offset : {Point{1, 0}, Point{0, 1}, Point{64, 1}}) {
        SCOPED_TRACE("offset " + std::to_string(offset.x) + "," + std::to_string(offset.y));
        DataChannel shifted({256, 256}, kTypeU8);
        shifted.copy(src, {0, 0, 128, 128}, offset);
        for (int t = 0; t < shifted.tileCount(); ++t)
            for (int s = 0; s < src.tileCount(); ++s)
                ASSERT_NE(tileId(shifted, t), tileId(src, s)) << "tile " << t << " shares source tile " << s;
        const auto out = allBytes(shifted);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int sx = x - offset.x, sy = y - offset.y;
                const bool inside = sx >= 0 && sx < 128 && sy >= 0 && sy < 128;
                const std::uint8_t want = inside ? srcBytes[std::size_t(sy) * 256 + std::size_t(sx)] : 0;
                ASSERT_EQ(int(out[std::size_t(y) * 256 + std::size_t(x)]), int(want)) << x << "," << y;
            }
    }

    // Clipping on either side never shifts the copy.
    DataChannel clipped({100, 100}, kTypeU8);
    clipped.copy(src, {250, 250, 300, 300}, {98, 97});
    EXPECT_EQ(elementAt<std::uint8_t>(clipped, 98, 97), srcBytes[250 * 256 + 250]);
    EXPECT_EQ(elementAt<std::uint8_t>(clipped, 99, 99), srcBytes[252 * 256 + 251]);
    EXPECT_EQ(elementAt<std::uint8_t>(clipped, 97, 97), 0);
    DataChannel negative({100, 100}, kTypeU8);
    negative.copy(src, {-10, -20, 20, 20}, {0, 0});
    EXPECT_EQ(elementAt<std::uint8_t>(negative, 10, 20), srcBytes[0]);
    EXPECT_EQ(elementAt<std::uint8_t>(negative, 29, 39), srcBytes[19 * 256 + 19]);
    EXPECT_EQ(elementAt<std::uint8_t>(negative, 9, 20), 0);
    EXPECT_EQ(elementAt<std::uint8_t>(negative, 30, 20), 0);

    // Type conversion, plain and uniform source tiles alike.
    DataChannel u8({100, 100}, kTypeU8);
    const std::uint8_t full = 255;
    u8.fill(u8.rect(), &full);
    setElement<std::uint8_t>(u8, 70, 70, 51);
    DataChannel f32({100, 100}, kTypeF32);
    f32.copy(u8, u8.rect(), {0, 0});
    EXPECT_EQ(elementAt<float>(f32, 0, 0), 1.0f);
    EXPECT_EQ(elementAt<float>(f32, 99, 99), 1.0f);
    EXPECT_FLOAT_EQ(elementAt<float>(f32, 70, 70), 0.2f);
    EXPECT_TRUE(f32.isTileUniform(0));
}

TEST(DataChannelCopy, SelfOperationsMatchASnapshot)
{
    DataChannel self = patternChannel(100, 100, 7);
    DataChannel viaSnapshot({100, 100}, kTypeU8);
    viaSnapshot.copy(self, self.rect(), {0, 0});
    const DataChannel snapshot(self);
    viaSnapshot.copy(snapshot, {0, 0, 100, 100}, {1, 1});
    self.copy(self, {0, 0, 100, 100}, {1, 1});
    EXPECT_EQ(allBytes(self), allBytes(viaSnapshot));

    self.shareTile(3, self, 0);
    EXPECT_EQ(tileId(self, 3), tileId(self, 0));
    // Out-of-range tiles are ignored.
    self.shareTile(-1, self, 0);
    self.shareTile(0, self, 4);
    self.setTileUniform(INT_MAX, nullptr);
    EXPECT_FALSE(self.isTileUniform(-3));
}

TEST(DataChannelCopy, ConvertingConstructor)
{
    DataChannel u8 = patternChannel(130, 70);
    const std::uint8_t full = 255;
    u8.fill({64, 0, 128, 64}, &full);
    const DataChannel f32(u8, kTypeF32);
    EXPECT_EQ(f32.type(), kTypeF32);
    EXPECT_TRUE(f32.isTileUniform(1));
    for (int y = 0; y < 70; y += 7)
        for (int x = 0; x < 130; x += 3)
            ASSERT_FLOAT_EQ(elementAt<float>(f32, x, y), float(elementAt<std::uint8_t>(u8, x, y)) / 255.0f);

    const DataChannel same(u8, kTypeU8);
    EXPECT_EQ(tileId(same, 0), tileId(u8, 0));

    // An opaque type cannot become a float: the channel reads zero and the
    // conversion is logged.
    DataChannel opaque({100, 100}, 4);
    std::vector<std::uint32_t> words(100 * 100);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint32_t(i * 2654435761u);
    setData(opaque, opaque.rect(), words.data(), 400);
    const std::uint32_t flat = 0x01020304;
    opaque.fill({0, 64, 64, 100}, &flat);
    const LogCapture log;
    const DataChannel failed(opaque, kTypeF32);
    for (unsigned char v : allBytes(failed))
        ASSERT_EQ(v, 0);
    ASSERT_FALSE(LogCapture::lines().empty());
    EXPECT_EQ(LogCapture::lines()[0].message, "can't convert memory for src type: 4, dst type: -3\n");
}

// Tile records that no cache entry holds: those of live channels, and leaked ones.
long tilesOutsideTheCache()
{
    return liveTileCountForTesting() - long(uniformCacheEntryCountForTesting());
}

// A u8 channel with plain tiles, edge tiles and uniform tiles whose values as floats are new
// to the cache.
DataChannel plainAndUniformTiles()
{
    DataChannel c = patternChannel(200, 130, 3);
    const std::uint8_t values[] = {201, 202};
    c.fill({64, 0, 128, 64}, &values[0]);
    c.fill({128, 64, 192, 128}, &values[1]);
    return c;
}

// A float channel of values that all round to 77 as u8, though no two tiles are uniform.
DataChannel nearlyFlatTiles()
{
    DataChannel c({100, 100}, kTypeF32);
    std::vector<float> v(100 * 100);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = (77.0f + float(i % 89) / 400.0f) / 255.0f;
    setData(c, c.rect(), v.data(), 400);
    return c;
}

// A fresh 100 x 100 u16 channel: tile 0 is a whole tile, tile 1 an edge tile.
DataChannel freshU16Channel()
{
    return DataChannel({100, 100}, kTypeU16);
}

// Writes one value over the part of `tile` inside a copy of the source through one writer
// of the mode, so that the end of the write finds the tile uniform. The writer then
// switches to tile `next`, or with a negative `next` lets go of the tile as it goes out of
// scope. Returns the copy's elements.
std::vector<unsigned char> writeOneValue(const DataChannel &source, int tile, int mode, int next,
                                         std::uint16_t value)
{
    DataChannel copy(source);
    {
        Writer w(&copy, tile, mode);
        const Rect r = copy.tileRect(tile);
        auto *d = static_cast<std::uint16_t *>(w.data());
        for (int y = 0; y < r.height(); ++y)
            std::fill_n(d + y * 64, r.width(), value);
        if (next >= 0)
            w.switchTo(next);
    }
    return allBytes(copy);
}

// Whichever allocation of a tile or of a cache entry fails, an operation either throws
// std::bad_alloc or goes on to the result it gives without the failure; either way it takes
// back every count it took, so that once its channels are gone no tile of theirs is left.
// Making a tile that is to hold elements is an error; taking the cache's tile for a uniform
// tile at the end of a write only saves memory, so a failure there keeps the tile as written
// (a throw from a writer's destructor would end the process). The converting copy makes
// tiles itself, through the cache for the uniform source tiles, and through the cache when
// it finds a converted edge tile uniform; the writer makes the copy of a shared tile.
TEST(DataChannelFailure, FailedTileAllocationsGiveBackWhatTheyTook)
{
    struct Case {
        const char *name;
        DataChannel (*source)();
        // Makes new channels from the source; returns the elements of the one it wrote.
        std::vector<unsigned char> (*run)(const DataChannel &source);
        // Whether some allocation falls on the cache step at the end of a write, which the run
        // then goes on without.
        bool skipsCacheStep;
    };
    const Case cases[] = {
        {"converting copy", plainAndUniformTiles,
         [](const DataChannel &source) { return allBytes(DataChannel(source, kTypeF32)); }, false},
        {"converting copy to one value", nearlyFlatTiles,
         [](const DataChannel &source) { return allBytes(DataChannel(source, kTypeU8)); }, true},
        {"writer on a shared tile", plainAndUniformTiles,
         [](const DataChannel &source) {
             DataChannel copy(source);
             {
                 Writer w(&copy, 0, Writer::kModeSample);
                 static_cast<std::uint8_t *>(w.data())[0] = 1;
             }
             return allBytes(copy);
         },
         false},
        {"edge tile of one value, writer switched on", freshU16Channel,
         [](const DataChannel &source) { return writeOneValue(source, 1, Writer::kModeSample, 0, 0x5A01); }, true},
        {"edge tile of one value, writer gone", freshU16Channel,
         [](const DataChannel &source) { return writeOneValue(source, 1, Writer::kModeSample, -1, 0x5A02); }, true},
        {"whole tile of one value, checking writer gone", freshU16Channel,
         [](const DataChannel &source) { return writeOneValue(source, 0, Writer::kModeCheck, -1, 0x5A03); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long before = tilesOutsideTheCache();
        {
            const DataChannel source = c.source();
            const auto bytes = allBytes(source);
            const long withSource = tilesOutsideTheCache();
            int thrown = 0;
            std::vector<std::vector<unsigned char>> wentOn;
            std::vector<unsigned char> result;
            for (int n = 1;; ++n) {
                failAllocationForTesting(n);
                bool threw = false;
                try {
                    result = c.run(source);
                } catch (const std::bad_alloc &) {
                    threw = true;
                }
                const bool failed = !allocationFailurePendingForTesting();
                failAllocationForTesting(0);
                EXPECT_EQ(tilesOutsideTheCache(), withSource) << "allocation " << n;
                if (!failed) {
                    // The run needed fewer allocations: its result is the one without a failure.
                    EXPECT_FALSE(threw);
                    break;
                }
                if (threw)
                    ++thrown;
                else
                    wentOn.push_back(result);
            }
            EXPECT_GT(thrown, 0);
            EXPECT_EQ(!wentOn.empty(), c.skipsCacheStep);
            for (const auto &r : wentOn)
                EXPECT_EQ(r, result);
            EXPECT_EQ(allBytes(source), bytes);
        }
        EXPECT_EQ(tilesOutsideTheCache(), before);
    }
}

TEST(DataChannelAccessors, OutOfRangeSwitchLogsAndDetaches)
{
    DataChannel c({100, 100}, kTypeU8);
    const LogCapture log;
    QLoggingCategory::setFilterRules(QStringLiteral("lib.ds.debug=true"));
    {
        Reader r(&c);
        r.switchTo(4);
        EXPECT_EQ(r.data(), nullptr);
        r.switchTo(1);
        EXPECT_NE(r.data(), nullptr);
        for (int bad : {-5, 4, INT_MAX}) {
            r.switchTo(1);
            r.switchTo(bad);
            EXPECT_EQ(r.data(), nullptr) << bad;
            EXPECT_EQ(r.tileNumber(), -1);
        }
        Writer w(&c, -1, Writer::kModeSample);
        w.switchTo(4);
        EXPECT_EQ(w.data(), nullptr);
    }
    QLoggingCategory::setFilterRules(QString());
    const auto &lines = LogCapture::lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].type, QtDebugMsg);
    EXPECT_EQ(lines[0].category, "lib.ds");
    EXPECT_EQ(lines[0].message, "DataChannel::TileReadOnly::switchTo() -- tNum_ = -1, tileNum = 4, size = 4\n");
    EXPECT_EQ(lines[1].message, "DataChannel::TileReadOnly::switchTo() -- tNum_ = 1, tileNum = -5, size = 4\n");
    EXPECT_EQ(lines[3].message,
              "DataChannel::TileReadOnly::switchTo() -- tNum_ = 1, tileNum = 2147483647, size = 4\n");
    EXPECT_EQ(lines[4].message, "DataChannel::TileReadWrite::switchTo() -- tNum_ = -1, tileNum = 4, size = 4\n");
}

TEST(DataChannelTransfer, RoundTripWithPaddedRows)
{
    for (int type : {kTypeU8, kTypeU16, kTypeF32, kTypeF64, 3}) {
        const int w = 150, h = 77;
        const int es = elementSize(type);
        const unsigned rowBytes = unsigned(w * es + 13);
        std::vector<unsigned char> in(std::size_t(rowBytes) * h);
        std::mt19937 rng(unsigned(type + 100));
        for (auto &b : in)
            b = static_cast<unsigned char>(rng());
        DataChannel c({w, h}, type);
        setData(c, c.rect(), in.data(), rowBytes);
        std::vector<unsigned char> out(in.size(), 0xEE);
        getData(c, c.rect(), out.data(), rowBytes);
        for (int y = 0; y < h; ++y) {
            const std::size_t row = std::size_t(y) * rowBytes;
            ASSERT_EQ(std::memcmp(&in[row], &out[row], std::size_t(w * es)), 0) << type << " row " << y;
            for (unsigned i = unsigned(w * es); i < rowBytes; ++i)
                ASSERT_EQ(out[row + i], 0xEE);
        }
    }
}

TEST(DataChannelTransfer, RectanglesAreClippedAndAddressedAsPassed)
{
    struct Case {
        const char *name;
        Rect rect;
    };
    const Case cases[] = {
        {"partly outside", {-10, -10, 30, 30}},
        {"past the far edges", {90, 95, 130, 140}},
        {"fully outside", {200, 0, 240, 10}},
        {"negative outside", {-50, -50, -10, -10}},
        {"reversed", {30, 30, 10, 10}},
        {"empty", {10, 10, 10, 40}},
        {"inside", {5, 6, 70, 71}},
    };
    for (const Case &c : cases) {
        for (Size size : {Size{100, 100}, Size{0, 0}}) {
            SCOPED_TRACE(c.name);
            DataChannel ch(size, kTypeU8);
            const int w = std::max(c.rect.width(), 0), h = std::max(c.rect.height(), 0);
            const unsigned rowBytes = unsigned(w + 3);
            std::vector<std::uint8_t> src(std::size_t(rowBytes) * std::size_t(h) + 1, 0);
            for (std::size_t i = 0; i < src.size(); ++i)
                src[i] = std::uint8_t(1 + i % 250);
            setData(ch, c.rect, src.data(), rowBytes);
            const Rect inside = c.rect.intersected(ch.rect());
            const auto bytes = allBytes(ch);
            for (int y = 0; y < ch.height(); ++y)
                for (int x = 0; x < ch.width(); ++x) {
                    const bool in = !inside.isEmpty() && x >= inside.left && x < inside.right && y >= inside.top
                        && y < inside.bottom;
                    const std::uint8_t want =
                        in ? src[std::size_t(y - c.rect.top) * rowBytes + std::size_t(x - c.rect.left)] : 0;
                    ASSERT_EQ(bytes[std::size_t(y) * 100 + std::size_t(x)], want) << x << "," << y;
                }
            std::vector<std::uint8_t> dst(src.size(), 0xEE);
            getData(ch, c.rect, dst.data(), rowBytes);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int px = c.rect.left + x, py = c.rect.top + y;
                    const bool in = !inside.isEmpty() && px >= inside.left && px < inside.right && py >= inside.top
                        && py < inside.bottom;
                    const std::size_t i = std::size_t(y) * rowBytes + std::size_t(x);
                    ASSERT_EQ(dst[i], in ? src[i] : 0xEE) << x << "," << y;
                }
        }
    }
}

TEST(DataChannelConcurrency, OppositeSwapsAndSharesFinish)
{
    DataChannel a = patternChannel(130, 130, 1);
    DataChannel b = patternChannel(130, 130, 2);
    constexpr int kRounds = 100000;
    std::thread t1([&] {
        for (int i = 0; i < kRounds; ++i) {
            a.swap(b);
            a.shareTile(i % 9, b, (i + 1) % 9);
        }
    });
    std::thread t2([&] {
        for (int i = 0; i < kRounds; ++i) {
            b.swap(a);
            b.shareTile(i % 9, a, (i + 4) % 9);
        }
    });
    t1.join();
    t2.join();
    EXPECT_EQ(a.tileCount(), 9);
    EXPECT_EQ(b.tileCount(), 9);
}

// Swaps two channels back and forth on a thread of its own while it lives. Swaps back to
// back keep the locks taken nearly all the time, so that another thread waiting for one
// mostly yields; a few spin hints between two swaps let it in at once.
class SwapsInTheBackground {
public:
    SwapsInTheBackground(DataChannel &a, DataChannel &b, int pausesBetweenSwaps = 0)
        : thread_([this, &a, &b, pausesBetweenSwaps] {
            while (!stop_.load()) {
                a.swap(b);
                for (int i = 0; i < pausesBetweenSwaps; ++i)
                    _mm_pause();
            }
        })
    {
    }
    ~SwapsInTheBackground()
    {
        stop_.store(true);
        thread_.join();
    }
    SwapsInTheBackground(const SwapsInTheBackground &) = delete;
    SwapsInTheBackground &operator=(const SwapsInTheBackground &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What a reader of a channel sees: its grid, its slot count and the elements of each slot
// inside the channel, read through readers tile by tile.
struct ChannelView {
    int width, height, type, tilesX, tilesY, tileCount;
    std::vector<unsigned char> elements;

    explicit ChannelView(const DataChannel &c)
        : width(c.width())
        , height(c.height())
        , type(c.type())
        , tilesX(c.tilesX())
        , tilesY(c.tilesY())
        , tileCount(c.tileCount())
    {
        const std::size_t es = std::size_t(c.elementSize());
        for (int tile = 0; tile < tileCount; ++tile) {
            const Reader reader(&c, tile);
            const Rect r = c.tileRect(tile);
            const auto *d = static_cast<const unsigned char *>(reader.data());
            for (int y = 0; d && y < r.height(); ++y) {
                const unsigned char *row = d + std::size_t(y) * 64 * es;
                elements.insert(elements.end(), row, row + std::size_t(r.width()) * es);
            }
        }
    }
    bool operator==(const ChannelView &o) const
    {
        return width == o.width && height == o.height && type == o.type && tilesX == o.tilesX && tilesY == o.tilesY
            && tileCount == o.tileCount && elements == o.elements;
    }
};

// A copy taken while another thread swaps its source back and forth between a small and a
// large channel sees the source as it stood at one moment: all of one side, never the grid
// of one with the slots or elements of the other (whose tile numbers run past the slots).
TEST(DataChannelConcurrency, CopiesRacingSwapsOfTheirSourceTakeOneSide)
{
    struct Case {
        const char *name;
        DataChannel (*take)(const DataChannel &source);
    };
    const Case cases[] = {
        {"copy", [](const DataChannel &s) { return DataChannel(s); }},
        {"converting copy", [](const DataChannel &s) { return DataChannel(s, kTypeF32); }},
        {"copy of its elements into another channel, off the tile grid",
         [](const DataChannel &s) {
             DataChannel d({320, 256}, kTypeU8);
             d.copy(s, {0, 0, 320, 256}, {1, 1});
             return d;
         }},
    };
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer sees the unordered reads of a swapped source without the copy
    // losing the race, and runs each round many times slower.
    constexpr int kRounds = 300;
#else
    constexpr int kRounds = 3000;
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataChannel a = patternChannel(100, 100, 1);
        DataChannel b = patternChannel(300, 200, 2);
        const ChannelView sides[2] = {ChannelView(c.take(a)), ChannelView(c.take(b))};
        int mixed = 0;
        int gridsOffTheirSlots = 0;
        {
            const SwapsInTheBackground swaps(a, b);
            for (int round = 0; round < kRounds; ++round) {
                const DataChannel taken = c.take(a);
                const ChannelView view(taken);
                if (view.tileCount != view.tilesX * view.tilesY)
                    ++gridsOffTheirSlots;
                if (!(view == sides[0]) && !(view == sides[1]))
                    ++mixed;
            }
        }
        EXPECT_EQ(gridsOffTheirSlots, 0) << "of " << kRounds;
        EXPECT_EQ(mixed, 0) << "of " << kRounds;
    }
}

// The two sides that SwapsInTheBackground exchanges under an entry: the identity of each
// slot's tile on either side before the race.
struct SwapSides {
    std::vector<const void *> small, large;
    // The tile that a reader of slot `tile` may meet: one of the two sides', or none when
    // the side it meets has no such slot.
    bool isEitherSide(int tile, const void *d) const
    {
        const bool smallSide
            = tile < int(small.size()) ? d == small[std::size_t(tile)] : d == nullptr;
        return smallSide || d == large[std::size_t(tile)];
    }
};

// Every entry that takes a tile number, called on a channel that another thread swaps
// between a small and a large side (4 and 20 slots, uint8 unless a case says otherwise, no
// tile holding one value). An entry meets the slot of its tile number on one side, or does
// nothing when the side it meets has no such slot; it never reaches past the slots, and a
// writer's result may land on either side. Afterwards both channels are whole: each has one
// side's grid and type with all its slots, each slot a tile of its element size, and no
// count stays behind on any tile.
TEST(DataChannelConcurrency, TileEntriesRacingSwapsStayInsideTheSlots)
{
    struct Case {
        const char *name;
        int largeType;
        // Calls the entry on slot `tile` in round `round`; returns whether what it saw was
        // possible on one of the sides.
        bool (*touch)(DataChannel &a, int tile, int round, const SwapSides &sides, Writer &kept);
    };
    // A writer that fills its whole tile with one value, so that its release finds the tile
    // uniform and exchanges it for the cache's tile (interior tiles in the checking mode,
    // edge tiles in both).
    static const auto fillWhole = [](Writer &w, int round) {
        if (w.data() != nullptr)
            std::memset(w.data(), 1 + round % 3, 64 * 64);
    };
    const Case cases[] = {
        {"reader", kTypeU8,
         [](DataChannel &a, int tile, int, const SwapSides &sides, Writer &) {
             const Reader reader(&a, tile);
             return sides.isEitherSide(tile, reader.data());
         }},
        {"isTileUniform", kTypeU8,
         [](DataChannel &a, int tile, int, const SwapSides &, Writer &) {
             return !a.isTileUniform(tile);
         }},
        {"uniformValue", kTypeU8,
         [](DataChannel &a, int tile, int, const SwapSides &, Writer &) {
             unsigned char out[2] = {0xEE, 0xEE};
             a.uniformValue(tile, out);
             return out[1] == 0xEE;
         }},
        {"checking writer on a flat tile", kTypeU8,
         [](DataChannel &a, int tile, int round, const SwapSides &sides, Writer &) {
             Writer w(&a, tile, Writer::kModeCheck);
             fillWhole(w, round);
             return w.data() != nullptr || tile >= int(sides.small.size());
         }},
        {"sampling writer moved from tile to tile", kTypeU8,
         [](DataChannel &, int tile, int round, const SwapSides &sides, Writer &kept) {
             // The writer keeps its tile until the next round, so that swaps fall between its
             // attach and its release.
             kept.switchTo(tile);
             fillWhole(kept, round);
             return kept.data() != nullptr || tile >= int(sides.small.size());
         }},
        {"setTileUniform", kTypeU8,
         [](DataChannel &a, int tile, int round, const SwapSides &, Writer &) {
             const unsigned char value[4] = {static_cast<unsigned char>(1 + round % 3)};
             a.setTileUniform(tile, round % 4 == 0 ? nullptr : value);
             return true;
         }},
        // The element size the value was meant for may change under the entry.
        {"setTileUniform, the large side float", kTypeF32,
         [](DataChannel &a, int tile, int round, const SwapSides &, Writer &) {
             const unsigned char value[4] = {static_cast<unsigned char>(1 + round % 3)};
             a.setTileUniform(tile, round % 4 == 0 ? nullptr : value);
             return true;
         }},
        {"shareTile within the channel", kTypeU8,
         [](DataChannel &a, int tile, int, const SwapSides &, Writer &) {
             a.shareTile(tile, a, tile / 5);
             return true;
         }},
    };
    // A reader or writer that meets the small side past its slots logs at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("lib.ds.debug=false"));
#if defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 2000;
#else
    constexpr int kRounds = 200000;
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long liveBefore = liveTileCountForTesting();
        const long cachedBefore = long(uniformCacheEntryCountForTesting());
        {
            DataChannel a = patternChannel(100, 100, 1);
            DataChannel b(patternChannel(300, 200, 2), c.largeType);
            SwapSides sides;
            for (int tile = 0; tile < a.tileCount(); ++tile)
                sides.small.push_back(tileId(a, tile));
            for (int tile = 0; tile < b.tileCount(); ++tile)
                sides.large.push_back(tileId(b, tile));
            int strays = 0;
            {
                Writer kept(&a, -1, Writer::kModeSample);
                const SwapsInTheBackground swaps(a, b);
                for (int round = 0; round < kRounds; ++round) {
                    const int tile = round % int(sides.large.size());
                    if (!c.touch(a, tile, round, sides, kept))
                        ++strays;
                }
            }
            EXPECT_EQ(strays, 0) << "of " << kRounds;
            std::vector<std::pair<int, int>> sideOf; // width and type
            for (const DataChannel *ch : {&a, &b}) {
                sideOf.emplace_back(ch->width(), ch->type());
                ASSERT_EQ(ch->tileCount(), ch->tilesX() * ch->tilesY());
                for (int tile = 0; tile < ch->tileCount(); ++tile)
                    EXPECT_NE(tileId(*ch, tile), nullptr) << tile;
                // Reads every element through readers, a tile's whole part inside: a slot
                // holding a tile of a smaller element size is read past its end.
                EXPECT_EQ(allBytes(*ch).size(),
                          std::size_t(ch->width() * ch->height() * ch->elementSize()));
            }
            std::sort(sideOf.begin(), sideOf.end());
            EXPECT_EQ(sideOf,
                      (std::vector<std::pair<int, int>>{{100, kTypeU8}, {300, c.largeType}}));
            EXPECT_EQ(a.height() + b.height(), 300);
        }
        // Tiles made during the race died with the channels, but for the cache's new entries.
        EXPECT_EQ(liveTileCountForTesting() - liveBefore,
                  long(uniformCacheEntryCountForTesting()) - cachedBefore);
    }
    QLoggingCategory::setFilterRules(QString());
}

// How a tile of a private copy looks: the tile's own element size (the bytes that
// uniformValue writes, seen against two fillings of its output), its value and, when its
// size is the copy's element size, whether every element of its buffer holds that value. A
// tile of another size is not read: its buffer is not as long as the copy's tiles are.
std::string tileLooks(const DataChannel &copy, int tile)
{
    unsigned char low[8] = {};
    unsigned char high[8];
    std::memset(high, 0xFF, sizeof high);
    copy.uniformValue(tile, low);
    copy.uniformValue(tile, high);
    int size = 0;
    while (size < int(sizeof low) && low[size] == high[size])
        ++size;
    std::string looks = std::to_string(size) + "-byte tile of";
    char hex[4];
    for (int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", low[i]);
        looks += hex;
    }
    if (size != copy.elementSize())
        return looks;
    const Reader reader(&copy, tile);
    const auto *d = static_cast<const unsigned char *>(reader.data());
    // Each element equals its successor exactly when all equal the first.
    if (std::memcmp(d, low, std::size_t(size)) != 0
        || std::memcmp(d, d + size, std::size_t(64 * 64 - 1) * std::size_t(size)) != 0)
        return looks + ", not throughout";
    return looks + " throughout";
}

// Uniform writes to a channel that another thread keeps swapping with one of another element
// size, looked at after every write. Each value is four bytes: a write that lands on the
// uint8 side makes the slot the cache's byte tile of the value's first byte, one on the
// float side the float tile of all four. A write meets its slot on the side the channel
// holds when it stores, and lands nowhere when that side's element size is not the one the
// tile was made for; so after each write either side's tile holds what it held before or
// the value in the side's own element size, and the two do not both change. A write that
// took the element size from one side and stored the tile in the other leaves a byte tile
// among the floats or a float tile among the bytes until a later write replaces it, so both
// sides are looked at before the next write.
TEST(DataChannelConcurrency, UniformTileWritesRacingSwapsLandWholeOnOneSide)
{
    constexpr int kTiles = 4;
    // Every value the cache is asked for stays in it: few values, whose first bytes differ
    // from each other and from the zero the sides start with.
    constexpr int kValues = 11;
#if defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 3000;
#else
    constexpr int kRounds = 50000;
#endif
    DataChannel a({128, 128}, kTypeU8);
    DataChannel b({128, 128}, kTypeF32);
    constexpr int kSizes[2] = {1, 4}; // the uint8 side, the float side
    const unsigned char zeros[4] = {};
    std::optional<DataChannel> copies[2];
    std::string held[2][kTiles];
    for (int side = 0; side < 2; ++side) {
        copies[side].emplace(side == 0 ? a : b);
        ASSERT_EQ(copies[side]->elementSize(), kSizes[side]);
        for (int tile = 0; tile < kTiles; ++tile)
            held[side][tile] = tileLooks(*copies[side], tile);
    }
    // The looks of a tile of the value, for comparison with tileLooks.
    const auto uniformTile = [](const unsigned char *value, int size) {
        DataChannel c({64, 64}, size == 1 ? kTypeU8 : kTypeF32);
        c.setTileUniform(0, value);
        return tileLooks(c, 0);
    };
    ASSERT_EQ(held[0][0], uniformTile(zeros, 1));
    ASSERT_EQ(held[1][0], uniformTile(zeros, 4));
    std::string fresh[kValues][2];
    unsigned char values[kValues][4];
    for (int v = 0; v < kValues; ++v) {
        // Floats from 1.0078 up; first bytes 1 to 11.
        const std::uint32_t bits = 0x3F800000u + 0x00010101u * std::uint32_t(v + 1);
        std::memcpy(values[v], &bits, 4);
        for (int side = 0; side < 2; ++side)
            fresh[v][side] = uniformTile(values[v], kSizes[side]);
    }

    int round = 0;
    std::string fault;
    int landed[2] = {0, 0};
    {
        // A writer that takes the lock several times a round would otherwise spend most of
        // the run waiting for it.
        const SwapsInTheBackground swaps(a, b, 1);
        for (; round < kRounds && fault.empty(); ++round) {
            const int tile = round % kTiles;
            const int v = round % kValues;
            a.setTileUniform(tile, values[v]);
            // A copy takes one side whole; copies of the two channels in turn meet both sides
            // at once unless a swap falls between them.
            copies[0].reset();
            copies[1].reset();
            for (int i = 0; !copies[0] || !copies[1]; ++i) {
                const DataChannel copy(i % 2 == 0 ? a : b);
                copies[copy.type() == kTypeF32 ? 1 : 0].emplace(copy);
            }
            bool changed[2] = {false, false};
            for (int side = 0; side < 2 && fault.empty(); ++side) {
                const char *name = side == 0 ? "uint8" : "float";
                for (int t = 0; t < kTiles; ++t) {
                    const std::string looks = tileLooks(*copies[side], t);
                    if (looks == held[side][t])
                        continue;
                    if (t == tile && looks == fresh[v][side]) {
                        changed[side] = true;
                        ++landed[side];
                        held[side][t] = looks;
                        continue;
                    }
                    fault = std::string("the ") + name + " side's tile " + std::to_string(t)
                        + " is a " + looks + "; it held a " + held[side][t]
                        + (t == tile ? ", and may hold a " + fresh[v][side] : std::string());
                    break;
                }
            }
            if (fault.empty() && changed[0] && changed[1])
                fault = "the write landed on both sides";
        }
    }
    EXPECT_EQ(fault, "") << "after write " << round << " of " << kRounds << " (to tile "
                         << (round - 1) % kTiles << ")";
    // The swaps fell between the writes: some changed either side.
    EXPECT_GT(landed[0], 0);
    EXPECT_GT(landed[1], 0);
}

// Two channels share every tile, and two threads write one channel each, meeting before
// every tile so that one thread's copy-on-write of a tile meets the other's write of it; the
// second thread starts each tile a little later than the one before (0 to 15 short waits),
// so that over the tiles its attach falls at every point of the first one's copy. Elements
// of 32 bytes make that copy long. The first thread writes the upper half of each tile, the
// second the lower half: each channel must end up with its own half written and the other
// half as before. A copy that let go of the tile before reading it would leave the other
// channel its only owner, which then writes the tile in place under the copy. The two
// writers meet inside a copy only when they run at the same moment, on two CPUs.
TEST(DataChannelConcurrency, TwoWritersOfOneSharedTileEachKeepTheirOwnHalf)
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) < 2)
        GTEST_SKIP() << "one CPU in the affinity mask: the two writers take turns and never meet inside a copy";
    constexpr int kType = 32, kW = 256, kH = 64, kRounds = 150;
    constexpr int kTiles = (kW / 64) * (kH / 64);
    const std::size_t tileRow = 64 * std::size_t(elementSize(kType));
    const std::size_t rowBytes = std::size_t(kW / 64) * tileRow;
    const unsigned char marks[2] = {0xA1, 0xB2};
    std::vector<unsigned char> pattern(rowBytes * kH);
    std::unique_ptr<DataChannel> channels[2];
    std::atomic<int> started{0};
    std::atomic<int> arrivals{0};
    std::atomic<int> finished{0};
    auto writer = [&](int k) {
        for (int round = 1; round <= kRounds; ++round) {
            while (started.load() < round)
                std::this_thread::yield();
            DataChannel &c = *channels[k];
            for (int tile = 0; tile < kTiles; ++tile) {
                const int meeting = (round - 1) * kTiles + tile + 1;
                arrivals.fetch_add(1);
                for (int spins = 0; arrivals.load() < 2 * meeting; ++spins)
                    if (spins > 4096)
                        std::this_thread::yield();
                for (volatile int wait = k * (meeting % 16) * 32; wait > 0; wait = wait - 1) {
                }
                Writer w(&c, tile, Writer::kModeSample);
                std::memset(static_cast<unsigned char *>(w.data()) + k * 32 * tileRow, marks[k], 32 * tileRow);
            }
            finished.fetch_add(1);
        }
    };
    std::thread threads[2] = {std::thread(writer, 0), std::thread(writer, 1)};
    int failedRounds = 0;
    for (int round = 1; round <= kRounds; ++round) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<unsigned char>((i * 7 + std::size_t(round) * 13) % 251);
        channels[0] = std::make_unique<DataChannel>(Size{kW, kH}, kType);
        setData(*channels[0], channels[0]->rect(), pattern.data(), unsigned(rowBytes));
        channels[1] = std::make_unique<DataChannel>(*channels[0]);
        started.store(round);
        while (finished.load() < 2 * round)
            std::this_thread::yield();
        for (int k = 0; k < 2; ++k) {
            std::vector<unsigned char> expected = pattern;
            for (int y = 0; y < kH; ++y)
                if ((y % 64) / 32 == k)
                    std::memset(expected.data() + std::size_t(y) * rowBytes, marks[k], rowBytes);
            std::vector<unsigned char> actual(expected.size());
            getData(*channels[k], channels[k]->rect(), actual.data(), unsigned(rowBytes));
            if (actual != expected)
                ++failedRounds;
        }
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failedRounds, 0) << "of " << kRounds << " rounds";
}

// Eight threads at once: each writes its own tile column of one shared channel and reads
// it back, and copies a common base channel, writes its copy (so that every thread
// copies the same shared tiles on write), reads the copy through readers and converting
// copies, and drops its snapshots. Every tile that is not in the cache dies with its
// channels.
TEST(DataChannelConcurrency, StressLeavesOnlyCachedTiles)
{
    {
        DataChannel shared({512, 256}, kTypeF32);
        const DataChannel base = patternChannel(256, 256, 9);
        constexpr int kThreads = 8;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const Rect mine{t * 64 + 3, 5, t * 64 + 60, 250};
                std::vector<float> buf(std::size_t(mine.width()) * std::size_t(mine.height()));
                std::vector<float> back(buf.size());
                const std::uint8_t mark = std::uint8_t(t);
                for (int round = 0; round < 40; ++round) {
                    for (std::size_t i = 0; i < buf.size(); ++i)
                        buf[i] = (round % 4 == 0) ? 0.5f : float((i + std::size_t(round) + std::size_t(t)) % 97);
                    setData(shared, mine, buf.data(), unsigned(mine.width() * 4));
                    getData(shared, mine, back.data(), unsigned(mine.width() * 4));
                    if (back != buf)
                        failures.fetch_add(1);

                    DataChannel copy(base);
                    const Rect spot{(round * 13 + t * 29) % 200, (round * 7 + t * 31) % 200, 0, 0};
                    copy.fill({spot.left, spot.top, spot.left + 50, spot.top + 40}, &mark);
                    DataChannel snapshot(copy);
                    const DataChannel::TileReadOnly reader(&snapshot, (round + t) % snapshot.tileCount());
                    const DataChannel converted(snapshot, kTypeF32);
                    if (std::fabs(elementAt<float>(converted, spot.left + 1, spot.top + 1) - float(mark) / 255.0f) > 1e-6f)
                        failures.fetch_add(1);
                    copy.copy(base, {0, 0, 128, 128}, {64, 64});
                    if (elementAt<std::uint8_t>(copy, 70, 70) != elementAt<std::uint8_t>(base, 6, 6))
                        failures.fetch_add(1);
                }
            });
        }
        for (auto &th : threads)
            th.join();
        EXPECT_EQ(failures.load(), 0);
    }
    EXPECT_EQ(std::size_t(liveTileCountForTesting()), uniformCacheEntryCountForTesting());
}

} // namespace
} // namespace Kesto::test
