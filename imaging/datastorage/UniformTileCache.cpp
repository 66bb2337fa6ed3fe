/*
 * Finds or files shared tiles in two steps: a 32-bit key narrows the search, then the candidate
 * tile itself confirms the value. Search and insertion happen under one lock, so two threads
 * cannot file the same value twice. One path builds a missing tile, the other adopts the caller's.
 */
#include "imaging/datastorage/UniformTileCache.h"

#include <cstring>

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/Tile.h"
#include "imaging/kernel/FillValues.h"

namespace Kesto::DataStorage {

UniformTileCache &UniformTileCache::instance()
{
    static UniformTileCache *cache = new UniformTileCache;
    return *cache;
}

std::uint32_t UniformTileCache::keyOf(const void *value, int elementSize)
{
    unsigned char bytes[4] = {};
    std::memcpy(bytes, value, std::size_t(elementSize < 4 ? elementSize : 4));
    const std::uint32_t v = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
    // The shift drops the fourth byte, so different values can share a key: the floats 1.0
    // (0x3F800000) and -1.0 (0xBF800000) both give 0x80000004.
    return std::uint32_t(elementSize) | (v << 8);
}

Tile *UniformTileCache::findLocked(std::uint32_t key, const void *value, int elementSize) const
{
    auto [it, end] = entries_.equal_range(key);
    for (; it != end; ++it) {
        Tile *t = it->second;
        if (t->elementSize() == elementSize && t->holdsValue(value))
            return t;
    }
    return nullptr;
}

Tile *UniformTileCache::acquire(const void *value, int elementSize)
{
    static const unsigned char zeros[256] = {};
    if (value == nullptr)
        value = zeros;
    const std::uint32_t key = keyOf(value, elementSize);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Tile *t = findLocked(key, value, elementSize)) {
        // Counted under the lock, or a purge could free the tile first.
        t->addOwners();
        return t;
    }
    // The entry's owner reference; the caller's comes once the entry is in.
    Tile *t = Tile::create(elementSize, 1, 1);
    fillValues(t->data(), value, elementSize, Tile::kElements);
    t->markUniform(value);
    try {
        insertLocked(key, t);
    } catch (...) {
        // The tile starts with one writer and one owner, so the second drop frees it.
        t->dropWriter();
        t->dropOwner();
        throw;
    }
    t->addOwners();
    t->dropWriter();
    return t;
}

Tile *UniformTileCache::replace(Tile *tile)
{
    unsigned char value[256];
    tile->readValue(value);
    const int elementSize = tile->elementSize();
    const std::uint32_t key = keyOf(value, elementSize);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Tile *t = findLocked(key, value, elementSize)) {
        t->addOwners();
        return t;
    }
    // Purging comes before the insertion because the new tile may still have a single owner and
    // would pass for unused.
    if (entries_.size() > kPurgeThreshold)
        purgeLocked();
    insertLocked(key, tile);
    // One owner for the entry, one for the caller.
    tile->addOwners(2);
    return tile;
}

void UniformTileCache::insertLocked(std::uint32_t key, Tile *tile)
{
    Tile::allocationSeam();
    entries_.emplace(key, tile);
}

void UniformTileCache::purgeLocked()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        Tile *t = it->second;
        // A single owner is the entry itself. Pinned readers or writers still keep the tile alive
        // after the drop.
        if (t->owners() == 1) {
            it = entries_.erase(it);
            t->dropOwner();
        } else {
            ++it;
        }
    }
}

std::size_t UniformTileCache::entryCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return entries_.size();
}

std::size_t uniformCacheEntryCountForTesting()
{
    return UniformTileCache::instance().entryCount();
}

} // namespace Kesto::DataStorage
