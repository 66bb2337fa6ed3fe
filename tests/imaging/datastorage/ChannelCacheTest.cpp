#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/ElementType.h"

// Runs in its own program: the counts below are those of a fresh process's cache.
namespace Kesto::test {
namespace {

using namespace Kesto::DataStorage;

// Distinct uniform f32 values, each in interior tile 0 of its own channel, made
// either by a checking bulk write (replace) or by a fill (acquire).
std::unique_ptr<DataChannel> uniformTile(float value, bool bulk)
{
    auto c = std::make_unique<DataChannel>(Size{128, 128}, kTypeF32);
    if (bulk) {
        const std::vector<float> tile(64 * 64, value);
        setData(*c, {0, 0, 64, 64}, tile.data(), 64 * 4);
    } else {
        c->fill({0, 0, 64, 64}, &value);
    }
    return c;
}

TEST(DataChannelCache, OnlyReplacePurgesUnusedEntries)
{
    const std::uint8_t kept = 200;
    DataChannel live({128, 128}, kTypeU8);
    live.fill(live.rect(), &kept);
    // Held by the cache alone now: the u8 zero tile.
    ASSERT_EQ(uniformCacheEntryCountForTesting(), 2u);

    // Acquire never purges, however full the cache.
    for (int i = 1; i <= 101; ++i)
        uniformTile(float(i), false);
    EXPECT_EQ(uniformCacheEntryCountForTesting(), 2u + 1u + 101u);
    uniformTile(1000.0f, false);
    EXPECT_EQ(uniformCacheEntryCountForTesting(), 2u + 1u + 102u);

    // Replace past the threshold drops every entry that no channel holds. The newest
    // channel still holds the f32 zero tile in its other slots.
    auto newest = uniformTile(2000.0f, true);
    const std::size_t liveValues = 2; // u8 200, f32 zero
    EXPECT_EQ(uniformCacheEntryCountForTesting(), liveValues + 1);
    EXPECT_TRUE(newest->isTileUniform(0));
}

} // namespace
} // namespace Kesto::test
