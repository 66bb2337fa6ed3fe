#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Kesto::DataStorage {

class Tile;

// The process's one tile per uniform value and element size. Every entry holds an owner
// reference on its tile, so a cached tile always has at least two owners once a slot
// takes it, and no writer ever changes it in place.
class UniformTileCache {
public:
    // Beyond this many entries, inserting a tile first drops the entries no slot uses.
    static constexpr std::size_t kPurgeThreshold = 100;

    // Never destroyed: detached render threads may still use the storage during exit,
    // and the tiles the cache holds are memory still reachable, not a leak.
    static UniformTileCache &instance();

    // The cached tile for the value (zero when value is null), made and filled when
    // missing. The returned tile carries one new owner reference for the caller. Never
    // purges. On a throw (std::bad_alloc) no tile has been made or counted.
    Tile *acquire(const void *value, int elementSize);

    // For a tile that has just been found uniform: returns the tile the caller's slot
    // should hold, with one new owner reference for the caller. That is either the
    // cached tile of the same value, or, when there is none, `tile` itself, which then
    // becomes the cache's entry (after dropping unused entries past the threshold). On a
    // throw (std::bad_alloc) `tile` keeps its counts and is no entry.
    Tile *replace(Tile *tile);

    std::size_t entryCount();

    static std::uint32_t keyOf(const void *value, int elementSize);

private:
    UniformTileCache() = default;

    Tile *findLocked(std::uint32_t key, const void *value, int elementSize) const;
    // Files the tile under the key, taking no count; on a throw nothing has changed.
    void insertLocked(std::uint32_t key, Tile *tile);
    void purgeLocked();

    std::recursive_mutex mutex_;
    std::unordered_multimap<std::uint32_t, Tile *> entries_;
};

} // namespace Kesto::DataStorage
