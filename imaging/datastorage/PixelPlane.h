#pragma once

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/PixelFormat.h"
#include "imaging/kernel/Geometry.h"
#include "imaging/kernel/RefCounted.h"
#include "imaging/kernel/SpinLock.h"
#include "imaging/kernel/Tagged.h"

namespace Kesto::DataStorage {

// An image: up to 31 channels of one size, addressed by channel id (13 alpha, 2 red,
// 3 green, 4 blue; 0 names no channel). Copies share their channels; a channel is
// detached by channelForWrite before it is written, and its tiles when a writer attaches.
class PixelPlane : public RefCounted<MultiThreadedLocks>, public Tagged {
public:
    static constexpr int kChannelIds = 31;
    // Every channel id that names a channel (1 to 30).
    static constexpr unsigned kAllChannels = 0x7FFFFFFEu;

    // An opaque shared object that travels with the plane.
    using Attachment = RefPtr<RefCounted<MultiThreadedLocks>>;

    PixelPlane();
    // A zero channel for every entry of the format with an id other than 0, in entry
    // order. An entry of type 0 throws std::runtime_error "DataChannel with element size = 0".
    PixelPlane(const PixelFormat &format, Size size, Attachment attachment = {});
    // Shares other's channels.
    PixelPlane(const PixelPlane &other);
    ~PixelPlane() override;

    // Exchanges everything but the tags; nothing for the plane itself.
    void swap(PixelPlane &other);
    // Copy, then swap: the tag stays.
    PixelPlane &operator=(const PixelPlane &other);

    // Converts an existing channel to the type, or adds a zero channel of it. Ids outside
    // 1 to 30 are ignored. The common type follows the channels present.
    void setChannelType(int id, int type);

    unsigned channelMask(unsigned mask) const;
    bool hasChannel(int id) const;
    // The channel or null; the caller does not get a reference.
    const DataChannel *channel(int id) const;
    // The channel, detached first when another plane shares it, or null. Safe to call
    // from several threads at once: only the first call detaches.
    DataChannel *channelForWrite(int id);
    // For id 0 the common type; else the channel's type, 0 when absent.
    int channelType(int id) const;

    Size size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    Rect rect() const { return {0, 0, size_.width, size_.height}; }
    int tilesX() const { return tilesX_; }
    int tilesY() const { return tilesY_; }
    int channelCount() const { return channelCount_; }
    int commonType() const { return commonType_; }

    const Attachment &attachment() const { return attachment_; }
    const Attachment &auxAttachment() const { return auxAttachment_; }

    // Copies rect of src's channels in mask so that its top-left lands on dstPos. The
    // whole plane with all its channels becomes a shared copy.
    void copy(const PixelPlane &src, unsigned mask, const Rect &rect, Point dstPos);

private:
    static bool validId(int id) { return id >= 1 && id < kChannelIds; }
    void updateCommonTypeLocked();

    Size size_;
    int tilesX_ = 0;
    int tilesY_ = 0;
    int channelCount_ = 0;
    int commonType_ = 0;
    Attachment auxAttachment_;
    Attachment attachment_;
    RefPtr<DataChannel> channels_[kChannelIds];
    mutable SpinLock lock_;
};

// Moves pixels between a caller's interleaved buffer and a plane's channels, converting
// element types. The rectangle is clipped to the plane; buffer pixel (x, y) lies at
// (y - rect.top) * rowBytes + (x - rect.left) * pixel bytes for the rectangle as passed,
// and rowBytes 0 means its width times the pixel bytes. A format that lists an id twice
// uses its first position for both. Runs tile-row-parallel on the job pool.
//
// tGetData reads a missing alpha channel (13) as opaque and leaves the bytes of any other
// missing channel untouched; tSetData writes only channels the plane has.
template <class Plane>
void tGetData(const Plane &plane, const Rect &rect, void *dst, unsigned rowBytes, const PixelFormat &format);
template <class Plane>
void tSetData(Plane &plane, const Rect &rect, const void *src, unsigned rowBytes, const PixelFormat &format);

template <>
void tGetData<PixelPlane>(const PixelPlane &plane, const Rect &rect, void *dst, unsigned rowBytes,
                          const PixelFormat &format);
template <>
void tSetData<PixelPlane>(PixelPlane &plane, const Rect &rect, const void *src, unsigned rowBytes,
                          const PixelFormat &format);

void getData(const PixelPlane &plane, const Rect &rect, void *dst, unsigned rowBytes, const PixelFormat &format);
void setData(PixelPlane &plane, const Rect &rect, const void *src, unsigned rowBytes, const PixelFormat &format);

} // namespace Kesto::DataStorage
