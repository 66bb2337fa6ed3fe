/*
 * Holds a plane as a set of reference-counted channels that planes share until one of them writes.
 * Copying or assigning a plane shares the channel objects; channelForWrite gives the plane its own
 * object before elements change, and the partial path of copy goes through it for each target.
 * Slots change under the spin lock, and setChannelType renews the count and common type along with
 * the slot. getData and setData leave the pixel transfer to templates.
 */
#include "imaging/datastorage/PixelPlane.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Kesto::DataStorage {

PixelPlane::PixelPlane() = default;

// Negative sides become 0 before the tile counts are derived. The rounding up runs in 64 bits, as
// adding 63 to a side near INT_MAX would overflow an int; a width of 65 gives 128 / 64 = 2 tiles.
PixelPlane::PixelPlane(const PixelFormat &format, Size size, Attachment attachment)
    : size_{std::max(size.width, 0), std::max(size.height, 0)}
    , tilesX_(int((std::int64_t(size_.width) + 63) / 64))
    , tilesY_(int((std::int64_t(size_.height) + 63) / 64))
    , attachment_(std::move(attachment))
{
    // Id 0 only takes up bytes in a format, so it gets no channel. An id listed twice ends with
    // the type of its later entry.
    for (int k = 0; k < format.count; ++k)
        if (format.entries[k].id != 0)
            setChannelType(format.entries[k].id, format.entries[k].type);
}

PixelPlane::PixelPlane(const PixelPlane &other)
    : RefCounted(other)
    , Tagged(other)
{
    // Holding the source's lock throughout keeps size, count, common type and channels consistent
    // with each other. The new plane's own lock is not needed, since no other thread can reach it
    // yet.
    std::lock_guard<SpinLock> lock(other.lock_);
    size_ = other.size_;
    tilesX_ = other.tilesX_;
    tilesY_ = other.tilesY_;
    channelCount_ = other.channelCount_;
    commonType_ = other.commonType_;
    auxAttachment_ = other.auxAttachment_;
    attachment_ = other.attachment_;
    for (int id = 0; id < kChannelIds; ++id)
        channels_[id] = other.channels_[id];
}

// The members go in reverse order: the channels from id 30 down, then the attachment,
// then the second attachment.
PixelPlane::~PixelPlane() = default;

void PixelPlane::swap(PixelPlane &other)
{
    // A plane swapped with itself would otherwise ask for the same lock twice.
    if (&other == this)
        return;
    SpinLockPair locks(lock_, other.lock_);
    std::swap(size_, other.size_);
    std::swap(tilesX_, other.tilesX_);
    std::swap(tilesY_, other.tilesY_);
    std::swap(channelCount_, other.channelCount_);
    std::swap(commonType_, other.commonType_);
    auxAttachment_.swap(other.auxAttachment_);
    attachment_.swap(other.attachment_);
    for (int id = 0; id < kChannelIds; ++id)
        channels_[id].swap(other.channels_[id]);
}

PixelPlane &PixelPlane::operator=(const PixelPlane &other)
{
    if (&other != this) {
        // The copy locks only the source and is complete before this plane changes. The old
        // contents leave with the local copy, after swap has released both locks.
        PixelPlane copy(other);
        swap(copy);
    }
    return *this;
}

// Gives 0 for no channels or mixed types. Once mixed, the result stays 0, because no channel has
// type 0.
void PixelPlane::updateCommonTypeLocked()
{
    int common = 0;
    bool first = true;
    for (const RefPtr<DataChannel> &c : channels_) {
        if (!c)
            continue;
        if (first)
            common = c->type();
        else if (c->type() != common)
            common = 0;
        first = false;
    }
    commonType_ = common;
}

void PixelPlane::setChannelType(int id, int type)
{
    if (!validId(id))
        return;
    RefPtr<DataChannel> current;
    {
        std::lock_guard<SpinLock> lock(lock_);
        // This reference keeps the channel alive during the conversion even if another thread
        // replaces the slot.
        current = channels_[id];
    }
    if (current && current->type() == type)
        return;
    // The conversion runs outside the lock; it may take a while on a large channel.
    RefPtr<DataChannel> made = current ? makeRef<DataChannel>(*current, type) : makeRef<DataChannel>(size_, type);
    {
        std::lock_guard<SpinLock> lock(lock_);
        // Asked again in this lock hold, since the slot may have been filled after the first look;
        // replacing a channel leaves the count alone.
        if (!channels_[id])
            ++channelCount_;
        channels_[id].swap(made);
        updateCommonTypeLocked();
    }
    // `made` now holds the replaced channel and drops it outside the lock.
}

unsigned PixelPlane::channelMask(unsigned mask) const
{
    unsigned present = 0;
    std::lock_guard<SpinLock> lock(lock_);
    // With channels 1 and 3 present, a mask of binary 1110 gives 1010.
    for (int id = 0; id < kChannelIds; ++id)
        if ((mask & (1u << id)) && channels_[id])
            present |= 1u << id;
    return present;
}

bool PixelPlane::hasChannel(int id) const
{
    return channel(id) != nullptr;
}

// The returned pointer carries no reference, so it is valid only while an owner keeps the channel.
const DataChannel *PixelPlane::channel(int id) const
{
    if (id < 0 || id >= kChannelIds)
        return nullptr;
    std::lock_guard<SpinLock> lock(lock_);
    return channels_[id].get();
}

DataChannel *PixelPlane::channelForWrite(int id)
{
    if (id < 0 || id >= kChannelIds)
        return nullptr;
    RefPtr<DataChannel> shared;
    std::lock_guard<SpinLock> lock(lock_);
    RefPtr<DataChannel> &slot = channels_[id];
    // A count above 1 means someone else also holds this channel object, and writing to it would
    // show there. The private copy has the same type, so the common type needs no update.
    if (slot && slot->refCount() > 1) {
        // A private channel object that still shares the tiles.
        RefPtr<DataChannel> own = makeRef<DataChannel>(*slot);
        slot.swap(own);
        shared = std::move(own);
    }
    DataChannel *result = slot.get();
    // The shared channel loses this plane's reference here; another plane keeps it.
    shared.reset();
    return result;
}

int PixelPlane::channelType(int id) const
{
    // Id 0 asks about the plane as a whole: 0 means mixed types or no channels.
    if (id == 0)
        return commonType_;
    const DataChannel *c = channel(id);
    return c ? c->type() : 0;
}

void PixelPlane::copy(const PixelPlane &src, unsigned mask, const Rect &rect, Point dstPos)
{
    const bool sameAttachments = src.attachment_ == attachment_ && bool(src.auxAttachment_) == bool(auxAttachment_);
    // Sharing whole channels can replace the element copy only if nothing else would change: the
    // mask must name exactly the channels of both planes, and the equal, nonzero common type rules
    // out any conversion.
    if (rect == src.rect() && dstPos == Point{0, 0} && src.size_ == size_ && src.commonType_ != 0
        && src.commonType_ == commonType_ && sameAttachments && mask == src.channelMask(kAllChannels)
        && mask == channelMask(kAllChannels)) {
        *this = src;
        return;
    }
    // The target, clipped to this plane, in 64 bits: the rectangle may be anything.
    const std::int64_t l = std::max<std::int64_t>(dstPos.x, 0);
    const std::int64_t t = std::max<std::int64_t>(dstPos.y, 0);
    const std::int64_t r = std::min<std::int64_t>(std::int64_t(dstPos.x) + rect.right - rect.left, size_.width);
    const std::int64_t b = std::min<std::int64_t>(std::int64_t(dstPos.y) + rect.bottom - rect.top, size_.height);
    if (l >= r || t >= b)
        return;
    const auto clampInt = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    // Moves the source edges by what was clipped from the target. With x from 0 to 100, dstPos.x
    // -10 and a plane width of 50, the target is 0 to 50 and the source 10 to 60. Clipping to the
    // source is left to the channel's copy.
    const Rect shrunk{clampInt(rect.left + (l - dstPos.x)), clampInt(rect.top + (t - dstPos.y)),
                      clampInt(rect.left + (r - dstPos.x)), clampInt(rect.top + (b - dstPos.y))};
    for (int id = 0; id < kChannelIds; ++id) {
        if (!(mask & (1u << id)) || !src.hasChannel(id) || !hasChannel(id))
            continue;
        // Fetching the target first separates a channel that both planes share, so the write does
        // not reach src.
        DataChannel *target = channelForWrite(id);
        target->copy(*src.channel(id), shrunk, {int(l), int(t)});
    }
}

void getData(const PixelPlane &plane, const Rect &rect, void *dst, unsigned rowBytes, const PixelFormat &format)
{
    tGetData<PixelPlane>(plane, rect, dst, rowBytes, format);
}

void setData(PixelPlane &plane, const Rect &rect, const void *src, unsigned rowBytes, const PixelFormat &format)
{
    tSetData<PixelPlane>(plane, rect, src, rowBytes, format);
}

} // namespace Kesto::DataStorage
