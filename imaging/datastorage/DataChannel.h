#pragma once

#include <cstddef>
#include <vector>

#include "imaging/kernel/Geometry.h"
#include "imaging/kernel/RefCounted.h"
#include "imaging/kernel/SpinLock.h"
#include "imaging/kernel/Tagged.h"

namespace Kesto::DataStorage {

class Tile;

// A two-dimensional array of elements of one type (ElementType.h), cut into 64 x 64
// tiles. Tiles are shared copy-on-write between channels, and a tile whose elements
// all hold one value is replaced by the process's one tile for that value, so copies are
// cheap and flat areas cost nothing.
//
// Elements are reached through TileReadOnly and TileReadWrite, which pin one tile. The
// slot vector is guarded by a one-byte spin lock; different tiles of one channel may be
// written from different threads at once, but one tile is never read and written at the
// same time. A copy or a reader of a channel that another thread swaps sees it as it stood
// at one moment, and a tile entry's write lands on one side of the swap or, when that side
// has no such tile or another element size, nowhere. Whole-channel operations (fill, copy,
// setData, getData and the (x, y) forms of switchTo) must not race a swap of the same channel.
class DataChannel : public RefCounted<MultiThreadedLocks>, public Tagged {
public:
    static constexpr int kTileSide = 64;

    // Throws std::runtime_error "DataChannel with element size = 0" for type 0 and
    // "DataChannel with invalid element type" for other invalid codes. Every slot refers
    // to the shared zero tile; a negative side counts as 0.
    DataChannel(Size size, int type);
    DataChannel();
    DataChannel(const DataChannel &other);
    // A copy in another element type: the same type shares tiles, another converts
    // them. A tile whose conversion fails reads as zero.
    DataChannel(const DataChannel &other, int type);
    ~DataChannel() override;

    DataChannel &operator=(const DataChannel &) = delete;

    // Exchanges contents, not tags, reference counts or locks.
    void swap(DataChannel &other);

    int type() const { return type_; }
    int elementSize() const { return elementSize_; }
    Size size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    int tilesX() const { return tilesX_; }
    int tilesY() const { return tilesY_; }
    int tileCount() const { return int(tiles_.size()); }
    Rect rect() const { return {0, 0, size_.width, size_.height}; }
    // The part of tile `tile` that lies inside the channel, in channel coordinates.
    Rect tileRect(int tile) const;

    // Tile numbers outside the slots answer false or do nothing.
    bool isTileUniform(int tile) const;
    void uniformValue(int tile, void *out) const;
    void setTileUniform(int tile, const void *value);
    // Makes slot `tile` share src's tile `srcTile` (src may be this channel). Channels of
    // different element sizes share nothing.
    void shareTile(int tile, const DataChannel &src, int srcTile);

    // Sets every element of rect (clipped) to the value, zero when value is null.
    void fill(const Rect &rect, const void *value);
    // Copies srcRect of src so that its top-left lands on dstPos, converting element
    // types; both rectangles are clipped. src may be this channel.
    void copy(const DataChannel &src, const Rect &srcRect, Point dstPos);

    class TileReadOnly {
    public:
        explicit TileReadOnly(const DataChannel *channel, int tile = -1);
        TileReadOnly(const TileReadOnly &other);
        TileReadOnly &operator=(const TileReadOnly &other);
        ~TileReadOnly();

        // -1 detaches; other numbers outside the slots log and detach.
        void switchTo(int tile);
        void switchTo(int tileX, int tileY);
        const void *data() const { return data_; }
        int tileNumber() const { return tNum_; }

    private:
        void detach();

        const DataChannel *channel_;
        int tNum_ = -1;
        const unsigned char *data_ = nullptr;
        Tile *tile_ = nullptr;
    };

    class TileReadWrite {
    public:
        // Mode of the release: a sampling writer marks a tile whose first and last bytes
        // agree for a full check at its next read; a checking writer checks at once.
        static constexpr int kModeSample = 0;
        static constexpr int kModeCheck = 1;

        TileReadWrite(DataChannel *channel, int tile, int mode);
        ~TileReadWrite();
        TileReadWrite(const TileReadWrite &) = delete;
        TileReadWrite &operator=(const TileReadWrite &) = delete;

        void switchTo(int tile);
        void switchTo(int tileX, int tileY);
        // overwrite: the caller writes every element of the tile inside the channel
        // before anyone reads it, so a shared tile is not copied first.
        void switchTo(int tile, bool overwrite);
        void *data() const { return data_; }
        int tileNumber() const { return tNum_; }

    private:
        void release();

        DataChannel *channel_;
        int tNum_ = -1;
        unsigned char *data_ = nullptr;
        Tile *tile_ = nullptr;
        int mode_;
    };

private:
    friend class TileReadOnly;
    friend class TileReadWrite;

    void init(Size size, int type);
    // Every entry asks in the lock hold that reads or replaces the slot: a swap from
    // another thread may change the slot count between two holds.
    bool validTile(int tile) const { return tile >= 0 && tile < int(tiles_.size()); }
    bool isEdgeTile(int tile) const;
    // Under the lock: resolves a pending uniformity check of the slot.
    void resolvePendingLocked(int tile);
    // Whether the slot's tile is uniform (resolving a pending check); its value to out.
    bool tileValue(int tile, void *out) const;
    // Exchanges the slot's tile for newTile (which carries an owner reference for the
    // slot) when the slot still holds expected; otherwise drops newTile's reference.
    void exchangeSlot(int tile, Tile *expected, Tile *newTile);
    // The last step of a write: uniformity examination and the drop of the writer count.
    // Throws no std::bad_alloc: when the cache has no room, the slot keeps the tile.
    void finishWrite(int tile, Tile *t, int mode);
    // The slot's tile with a writer count, owned by this channel alone; null, with the slot
    // count for the log, when there is no such slot.
    Tile *attachWriter(int tile, bool overwrite, std::size_t &slotCount);
    // copy() from a channel that no other thread reaches.
    void copyFromSnapshot(const DataChannel &src, const Rect &srcRect, Point dstPos);

    int type_ = -1;
    int elementSize_ = 1;
    Size size_;
    int tilesX_ = 0;
    int tilesY_ = 0;
    std::vector<Tile *> tiles_;
    mutable SpinLock lock_;
};

// Copies a row-major buffer of rect's elements (of the channel's type) into the channel.
// rowBytes is the distance between buffer rows; buffer element (x, y) lies at
// (y - rect.top) * rowBytes + (x - rect.left) * element size for the rectangle as passed,
// and only the part inside the channel is copied. Runs on up to three threads.
void setData(DataChannel &channel, const Rect &rect, const void *src, unsigned rowBytes);
// The reverse of setData.
void getData(const DataChannel &channel, const Rect &rect, void *dst, unsigned rowBytes);

// Test seams: only tests call these.

// Tile records alive; buffers waiting in the free list do not count.
long liveTileCountForTesting();
// Tiles held by the process-wide cache of uniform tiles.
std::size_t uniformCacheEntryCountForTesting();
// The n-th allocation of a tile or of a uniform-cache entry from now on (1: the next one)
// throws std::bad_alloc instead; 0 cancels.
void failAllocationForTesting(int n);
// Whether the failure asked for has not happened yet.
bool allocationFailurePendingForTesting();

} // namespace Kesto::DataStorage
