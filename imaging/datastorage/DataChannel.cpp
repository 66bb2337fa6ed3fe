#include "imaging/datastorage/DataChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "imaging/datastorage/ConvertElements.h"
#include "imaging/datastorage/DsLog.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/Tile.h"
#include "imaging/datastorage/UniformTileCache.h"
#include "imaging/kernel/FillValues.h"

namespace Kesto::DataStorage {

namespace {

constexpr int kSide = Tile::kSide;

int checkedElementSize(int type)
{
    if (type == 0)
        throw std::runtime_error("DataChannel with element size = 0");
    if (!isValidType(type))
        throw std::runtime_error("DataChannel with invalid element type");
    return elementSize(type);
}

void logSwitch(const char *accessor, int current, int requested, std::size_t slotCount)
{
    if (!dsLog().isDebugEnabled())
        return;
    char line[160];
    std::snprintf(line, sizeof line, "DataChannel::%s::switchTo() -- tNum_ = %d, tileNum = %d, size = %ld\n", accessor,
                  current, requested, long(slotCount));
    qCDebug(dsLog(), "%s", line);
}

// Holds a count that the caller has taken on a tile and drops it when it goes, on a throw
// too.
template <void (Tile::*Drop)()>
class HeldCount {
public:
    explicit HeldCount(Tile *taken)
        : tile_(taken)
    {
    }
    ~HeldCount() { (tile_->*Drop)(); }
    HeldCount(const HeldCount &) = delete;
    HeldCount &operator=(const HeldCount &) = delete;

private:
    Tile *tile_;
};

using HeldReader = HeldCount<&Tile::dropReader>;
using HeldWriter = HeldCount<&Tile::dropWriter>;

} // namespace

// --- construction -------------------------------------------------------------------

void DataChannel::init(Size size, int type)
{
    elementSize_ = checkedElementSize(type);
    type_ = type;
    size_ = {std::max(size.width, 0), std::max(size.height, 0)};
    tilesX_ = int((std::int64_t(size_.width) + kSide - 1) / kSide);
    tilesY_ = int((std::int64_t(size_.height) + kSide - 1) / kSide);
    const std::size_t n = std::size_t(tilesX_) * std::size_t(tilesY_);
    if (n == 0)
        return;
    // The slots are filled only once nothing can throw any more: when the converting copy
    // throws later, its destructor drops an owner reference on every slot.
    std::vector<Tile *> tiles(n);
    Tile *zero = UniformTileCache::instance().acquire(nullptr, elementSize_);
    if (n > 1)
        zero->addOwners(unsigned(n - 1));
    std::fill(tiles.begin(), tiles.end(), zero);
    tiles_.swap(tiles);
}

DataChannel::DataChannel(Size size, int type)
{
    init(size, type);
}

DataChannel::DataChannel() = default;

// The copy constructors delegate, so that the destructor gives back the slots' owner
// references when a constructor's body throws; the slots hold only owned tiles at every
// moment. (A copy is a new object either way: a new tag, no holders.)
//
// Another thread may swap the source at any time, so its fields and slots are read in one
// hold of its lock: a grid taken before a swap with the slots taken after it would send
// every later tile number past the slots. The slot vector is sized before that hold, so
// that no allocation runs under the spin lock, and again when a swap made the source
// larger in between; the room only grows, so that ends once it fits the larger side.
DataChannel::DataChannel(const DataChannel &other)
    : DataChannel()
{
    std::size_t count;
    {
        std::lock_guard<SpinLock> lock(other.lock_);
        count = other.tiles_.size();
    }
    for (;;) {
        tiles_.reserve(count);
        std::lock_guard<SpinLock> lock(other.lock_);
        count = other.tiles_.size();
        if (count > tiles_.capacity())
            continue;
        type_ = other.type_;
        elementSize_ = other.elementSize_;
        size_ = other.size_;
        tilesX_ = other.tilesX_;
        tilesY_ = other.tilesY_;
        for (std::size_t i = 0; i < count; ++i) {
            const_cast<DataChannel &>(other).resolvePendingLocked(int(i));
            Tile *t = other.tiles_[i];
            // The slot first: it cannot throw within the reserved room, and an owner count
            // taken before a throw would have no slot to give it back.
            tiles_.push_back(t);
            t->addOwners();
        }
        return;
    }
}

DataChannel::DataChannel(const DataChannel &other, int type)
    : DataChannel()
{
    checkedElementSize(type);
    // The conversion reads a private snapshot: it sees the source at one moment whatever
    // another thread swaps into it, and converts without holding the source's lock. The
    // snapshot shares the tiles, and its owner references keep them alive meanwhile.
    DataChannel source(other);
    if (type == source.type_) {
        swap(source);
        return;
    }
    init(source.size_, type);
    unsigned char value[256];
    unsigned char converted[256];
    for (int i = 0; i < int(tiles_.size()); ++i) {
        // The snapshot's copy resolved every pending check, and nobody else reaches its
        // slots: they are read without its lock.
        const Tile *src = source.tiles_[std::size_t(i)];
        if (src->state() == Tile::Uniform) {
            src->readValue(value);
            if (convertElements(converted, value, type_, source.type_, 1))
                exchangeSlot(i, tiles_[std::size_t(i)], UniformTileCache::instance().acquire(converted, elementSize_));
            continue;
        }
        Tile *t = Tile::create(elementSize_, 1, 1);
        const bool ok = convertElements(t->data(), src->data(), type_, source.type_, Tile::kElements);
        if (!ok) {
            // The fresh buffer holds old heap contents: keep the zero tile instead.
            t->dropWriter();
            t->dropOwner();
            continue;
        }
        Tile *zero = tiles_[std::size_t(i)];
        tiles_[std::size_t(i)] = t;
        zero->dropOwner();
        finishWrite(i, t, TileReadWrite::kModeSample);
    }
}

DataChannel::~DataChannel()
{
    for (Tile *t : tiles_)
        t->dropOwner();
}

void DataChannel::swap(DataChannel &other)
{
    if (&other == this)
        return;
    SpinLockPair locks(lock_, other.lock_);
    std::swap(type_, other.type_);
    std::swap(elementSize_, other.elementSize_);
    std::swap(size_, other.size_);
    std::swap(tilesX_, other.tilesX_);
    std::swap(tilesY_, other.tilesY_);
    tiles_.swap(other.tiles_);
}

Rect DataChannel::tileRect(int tile) const
{
    const int tx = tile % std::max(tilesX_, 1);
    const int ty = tile / std::max(tilesX_, 1);
    return Rect{tx * kSide, ty * kSide, tx * kSide + kSide, ty * kSide + kSide}.intersected(rect());
}

bool DataChannel::isEdgeTile(int tile) const
{
    const int tx = tile % tilesX_;
    const int ty = tile / tilesX_;
    return (tx == tilesX_ - 1 && size_.width % kSide != 0) || (ty == tilesY_ - 1 && size_.height % kSide != 0);
}

// --- uniform tiles ------------------------------------------------------------------

void DataChannel::resolvePendingLocked(int tile)
{
    Tile *t = tiles_[std::size_t(tile)];
    if (t->state() != Tile::MaybeUniform)
        return;
    // The reader count keeps the tile alive past the slot's owner reference.
    t->addReader();
    const HeldReader pin(t);
    if (!t->isAllEqual()) {
        t->setState(Tile::Plain);
        return;
    }
    t->markUniform(t->data());
    Tile *cached = UniformTileCache::instance().replace(t);
    tiles_[std::size_t(tile)] = cached;
    t->dropOwner();
}

bool DataChannel::tileValue(int tile, void *out) const
{
    std::lock_guard<SpinLock> lock(lock_);
    if (!validTile(tile))
        return false;
    const_cast<DataChannel *>(this)->resolvePendingLocked(tile);
    const Tile *t = tiles_[std::size_t(tile)];
    if (t->state() != Tile::Uniform)
        return false;
    t->readValue(out);
    return true;
}

bool DataChannel::isTileUniform(int tile) const
{
    unsigned char value[256];
    return tileValue(tile, value);
}

void DataChannel::uniformValue(int tile, void *out) const
{
    std::lock_guard<SpinLock> lock(lock_);
    if (!validTile(tile))
        return;
    const_cast<DataChannel *>(this)->resolvePendingLocked(tile);
    tiles_[std::size_t(tile)]->readValue(out);
}

void DataChannel::exchangeSlot(int tile, Tile *expected, Tile *newTile)
{
    Tile *dropped = newTile;
    {
        std::lock_guard<SpinLock> lock(lock_);
        if (validTile(tile)) {
            Tile *&slot = tiles_[std::size_t(tile)];
            if (slot == expected) {
                dropped = slot;
                slot = newTile;
            }
        }
    }
    dropped->dropOwner();
}

void DataChannel::setTileUniform(int tile, const void *value)
{
    // The cache is asked between two holds (it allocates and takes its own mutex), and a swap
    // in between may take the slot away or change the element size that the value was read
    // with; then the write is dropped rather than leave a tile of another size in the slot.
    int size;
    {
        std::lock_guard<SpinLock> lock(lock_);
        if (!validTile(tile))
            return;
        size = elementSize_;
    }
    Tile *cached = UniformTileCache::instance().acquire(value, size);
    Tile *dropped = cached;
    {
        std::lock_guard<SpinLock> lock(lock_);
        if (validTile(tile) && elementSize_ == size)
            std::swap(dropped, tiles_[std::size_t(tile)]);
    }
    dropped->dropOwner();
}

void DataChannel::shareTile(int tile, const DataChannel &src, int srcTile)
{
    Tile *old;
    {
        // Checked under the locks: a concurrent swap may change either slot vector.
        SpinLockPair locks(lock_, src.lock_);
        if (!validTile(tile) || !src.validTile(srcTile) || src.elementSize_ != elementSize_)
            return;
        const_cast<DataChannel &>(src).resolvePendingLocked(srcTile);
        Tile *t = src.tiles_[std::size_t(srcTile)];
        t->addOwners();
        old = tiles_[std::size_t(tile)];
        tiles_[std::size_t(tile)] = t;
    }
    old->dropOwner();
}

// --- writing ------------------------------------------------------------------------

Tile *DataChannel::attachWriter(int tile, bool overwrite, std::size_t &slotCount)
{
    Tile *t;
    Tile *shared = nullptr;
    {
        std::lock_guard<SpinLock> lock(lock_);
        if (!validTile(tile)) {
            slotCount = tiles_.size();
            return nullptr;
        }
        t = tiles_[std::size_t(tile)];
        t->addWriter();
        if (t->owners() > 1) {
            // Copy on write. The slot's owner reference on the old tile passes to `shared`
            // and goes only once the copy has read the tile: until then a channel that
            // shares it still sees a second owner, so it copies too instead of writing the
            // tile in place under this copy.
            shared = t;
            try {
                t = Tile::create(elementSize_, 1, 1);
            } catch (...) {
                shared->dropWriter();
                throw;
            }
            tiles_[std::size_t(tile)] = t;
        }
        t->setState(Tile::Plain);
    }
    if (shared) {
        if (!overwrite)
            std::memcpy(t->data(), shared->data(), t->bytes());
        shared->dropWriter();
        shared->dropOwner();
    }
    return t;
}

void DataChannel::finishWrite(int tile, Tile *t, int mode)
{
    // The writer count goes last: it keeps the tile alive past the exchange of its slot.
    const HeldWriter writer(t);
    if (t->writers() != 1)
        return;
    // The tile's place in the grid is read in the hold that finds it still in its slot: a
    // swap since the attach may have moved it to the other channel, and this channel's grid
    // would then be the other side's. A moved tile is left as written, which costs memory
    // only.
    bool edge;
    Rect inside;
    {
        std::lock_guard<SpinLock> lock(lock_);
        if (!validTile(tile) || tiles_[std::size_t(tile)] != t)
            return;
        edge = isEdgeTile(tile);
        inside = tileRect(tile);
    }
    try {
        if (edge) {
            if (t->isPartEqual(inside.width(), inside.height())) {
                unsigned char value[256];
                std::memcpy(value, t->data(), std::size_t(t->elementSize()));
                Tile *cached = UniformTileCache::instance().acquire(value, t->elementSize());
                exchangeSlot(tile, t, cached);
            }
            return;
        }
        if (mode == TileReadWrite::kModeCheck) {
            if (t->isAllEqual()) {
                t->markUniform(t->data());
                Tile *cached = UniformTileCache::instance().replace(t);
                exchangeSlot(tile, t, cached);
            }
            return;
        }
        if (t->samplesEqual())
            t->setState(Tile::MaybeUniform);
    } catch (const std::bad_alloc &) {
        // The cache had no room. Sharing its tile only saves memory, so the slot keeps the
        // tile as written; and a write ends in a writer's destructor, which must not throw.
    }
}

void DataChannel::fill(const Rect &rect, const void *value)
{
    static const unsigned char zeros[256] = {};
    if (value == nullptr)
        value = zeros;
    const Rect r = rect.intersected(this->rect());
    if (r.isEmpty())
        return;
    unsigned char current[256];
    for (int ty = r.top / kSide; ty <= (r.bottom - 1) / kSide; ++ty) {
        for (int tx = r.left / kSide; tx <= (r.right - 1) / kSide; ++tx) {
            const int tile = ty * tilesX_ + tx;
            if (tileValue(tile, current) && std::memcmp(current, value, std::size_t(elementSize_)) == 0)
                continue;
            const Rect whole = tileRect(tile);
            const Rect piece = r.intersected(whole);
            if (piece == whole) {
                setTileUniform(tile, value);
                continue;
            }
            TileReadWrite writer(this, tile, TileReadWrite::kModeSample);
            auto *d = static_cast<unsigned char *>(writer.data());
            const std::size_t offset = std::size_t((piece.top % kSide) * kSide + piece.left % kSide) * elementSize_;
            fillRows(d + offset, value, elementSize_, piece.width(), piece.height(),
                     std::ptrdiff_t(kSide) * elementSize_);
        }
    }
}

void DataChannel::copy(const DataChannel &src, const Rect &srcRect, Point dstPos)
{
    // Read from a snapshot, which shares the tiles until they are written: another thread
    // may swap the source between two looks at it, and a copy within one channel would
    // otherwise read pieces it has already overwritten and smear them.
    const DataChannel snapshot(src);
    copyFromSnapshot(snapshot, srcRect, dstPos);
}

void DataChannel::copyFromSnapshot(const DataChannel &src, const Rect &srcRect, Point dstPos)
{
    // srcRect moves by the offset that puts its top-left on dstPos; clipping on either
    // side never shifts it. Clip in 64 bits: the offset may be anything.
    Rect s = srcRect.intersected(src.rect());
    if (s.isEmpty())
        return;
    const std::int64_t dx = std::int64_t(dstPos.x) - srcRect.left;
    const std::int64_t dy = std::int64_t(dstPos.y) - srcRect.top;
    const std::int64_t l = std::max<std::int64_t>(s.left + dx, 0);
    const std::int64_t t = std::max<std::int64_t>(s.top + dy, 0);
    const std::int64_t r = std::min<std::int64_t>(s.right + dx, size_.width);
    const std::int64_t b = std::min<std::int64_t>(s.bottom + dy, size_.height);
    if (l >= r || t >= b)
        return;
    const Rect target{int(l), int(t), int(r), int(b)};
    const int ox = int(dx), oy = int(dy); // |offset| < 2^31 once both rectangles are in range

    const bool sameType = src.type_ == type_;
    const std::size_t ses = std::size_t(src.elementSize_);
    const std::size_t des = std::size_t(elementSize_);
    unsigned char value[256];
    unsigned char converted[256];
    for (int ty = target.top / kSide; ty <= (target.bottom - 1) / kSide; ++ty) {
        for (int tx = target.left / kSide; tx <= (target.right - 1) / kSide; ++tx) {
            const int tile = ty * tilesX_ + tx;
            const Rect dstPiece = target.intersected({tx * kSide, ty * kSide, tx * kSide + kSide, ty * kSide + kSide});
            const Rect srcPiece = dstPiece.translated(-ox, -oy);
            if (sameType && dstPiece.width() == kSide && dstPiece.height() == kSide && srcPiece.left % kSide == 0
                && srcPiece.top % kSide == 0) {
                shareTile(tile, src, (srcPiece.top / kSide) * src.tilesX_ + srcPiece.left / kSide);
                continue;
            }
            TileReadWrite writer(this, tile, TileReadWrite::kModeSample);
            auto *d = static_cast<unsigned char *>(writer.data());
            for (int sy = srcPiece.top / kSide; sy <= (srcPiece.bottom - 1) / kSide; ++sy) {
                for (int sx = srcPiece.left / kSide; sx <= (srcPiece.right - 1) / kSide; ++sx) {
                    const int sTile = sy * src.tilesX_ + sx;
                    const Rect sp =
                        srcPiece.intersected({sx * kSide, sy * kSide, sx * kSide + kSide, sy * kSide + kSide});
                    const int dxIn = (sp.left + ox) % kSide;
                    const int dyIn = (sp.top + oy) % kSide;
                    unsigned char *dp = d + (std::size_t(dyIn) * kSide + std::size_t(dxIn)) * des;
                    if (src.tileValue(sTile, value)) {
                        if (sameType)
                            std::memcpy(converted, value, des);
                        else if (!convertElements(converted, value, type_, src.type_, 1))
                            continue;
                        fillRows(dp, converted, elementSize_, sp.width(), sp.height(), std::ptrdiff_t(kSide) * elementSize_);
                        continue;
                    }
                    TileReadOnly reader(&src, sTile);
                    const auto *spData = static_cast<const unsigned char *>(reader.data())
                        + (std::size_t(sp.top % kSide) * kSide + std::size_t(sp.left % kSide)) * ses;
                    convertElements2D(dp, spData, type_, src.type_, sp.width(), sp.height(), int(des), int(ses),
                                      kSide * int(des), kSide * int(ses));
                }
            }
        }
    }
}

// --- accessors ----------------------------------------------------------------------

DataChannel::TileReadOnly::TileReadOnly(const DataChannel *channel, int tile)
    : channel_(channel)
{
    if (tile != -1)
        switchTo(tile);
}

DataChannel::TileReadOnly::TileReadOnly(const TileReadOnly &other)
    : channel_(other.channel_)
    , tNum_(other.tNum_)
    , data_(other.data_)
    , tile_(other.tile_)
{
    if (tile_)
        tile_->addReader();
}

DataChannel::TileReadOnly &DataChannel::TileReadOnly::operator=(const TileReadOnly &other)
{
    if (other.tile_)
        other.tile_->addReader();
    Tile *old = tile_;
    channel_ = other.channel_;
    tNum_ = other.tNum_;
    data_ = other.data_;
    tile_ = other.tile_;
    if (old)
        old->dropReader();
    return *this;
}

DataChannel::TileReadOnly::~TileReadOnly()
{
    detach();
}

void DataChannel::TileReadOnly::detach()
{
    if (tile_)
        tile_->dropReader();
    tile_ = nullptr;
    data_ = nullptr;
    tNum_ = -1;
}

void DataChannel::TileReadOnly::switchTo(int tile)
{
    if (tile == tNum_ && tile_)
        return;
    const int current = tNum_;
    detach();
    if (tile == -1)
        return;
    std::size_t slotCount = 0;
    if (channel_) {
        std::lock_guard<SpinLock> lock(channel_->lock_);
        if (channel_->validTile(tile)) {
            const_cast<DataChannel *>(channel_)->resolvePendingLocked(tile);
            tile_ = channel_->tiles_[std::size_t(tile)];
            tile_->addReader();
            data_ = tile_->data();
            tNum_ = tile;
            return;
        }
        slotCount = channel_->tiles_.size();
    }
    logSwitch("TileReadOnly", current, tile, slotCount);
}

void DataChannel::TileReadOnly::switchTo(int tileX, int tileY)
{
    switchTo(tileY * channel_->tilesX_ + tileX);
}

DataChannel::TileReadWrite::TileReadWrite(DataChannel *channel, int tile, int mode)
    : channel_(channel)
    , mode_(mode)
{
    if (tile != -1)
        switchTo(tile);
}

DataChannel::TileReadWrite::~TileReadWrite()
{
    release();
}

void DataChannel::TileReadWrite::release()
{
    // Detached before the write is finished, so that nothing can finish it twice.
    Tile *t = std::exchange(tile_, nullptr);
    const int tile = std::exchange(tNum_, -1);
    data_ = nullptr;
    if (t)
        channel_->finishWrite(tile, t, mode_);
}

void DataChannel::TileReadWrite::switchTo(int tile, bool overwrite)
{
    if (tile == tNum_ && tile_)
        return;
    const int current = tNum_;
    release();
    if (tile == -1)
        return;
    std::size_t slotCount = 0;
    Tile *t = channel_ ? channel_->attachWriter(tile, overwrite, slotCount) : nullptr;
    if (t == nullptr) {
        logSwitch("TileReadWrite", current, tile, slotCount);
        return;
    }
    tile_ = t;
    data_ = t->data();
    tNum_ = tile;
}

void DataChannel::TileReadWrite::switchTo(int tile)
{
    switchTo(tile, false);
}

void DataChannel::TileReadWrite::switchTo(int tileX, int tileY)
{
    switchTo(tileY * channel_->tilesX_ + tileX);
}

} // namespace Kesto::DataStorage
