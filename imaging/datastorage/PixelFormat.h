#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Kesto::DataStorage {

// An interleaved pixel layout: (channel id, element type) entries in buffer order with
// their byte offsets. Channel id 0 takes its bytes but names no channel. Entries past
// the sixteenth and ids outside 0 to 30 are ignored.
struct PixelFormat {
    static constexpr int kMaxEntries = 16;
    static constexpr int kChannelIds = 31;

    struct Entry {
        int id = 0;
        int type = 0;
    };

    // Empty: no entries, no bytes, common type 0.
    PixelFormat();
    // One entry per listed id, all of the given type.
    PixelFormat(std::initializer_list<int> ids, int type);
    explicit PixelFormat(const std::vector<int> &ids, int type);
    // One entry per set bit of mask, lowest first, the id being the bit number.
    PixelFormat(unsigned mask, int type);

    Entry entries[kMaxEntries];
    // Byte offset of each entry in the pixel.
    int offsets[kMaxEntries];
    // Index of the first entry of each channel id, -1 when absent.
    std::int8_t indexOf[kChannelIds];
    int count = 0;
    int pixelBytes = 0;
    // The type of every entry, or 0 when they differ or there are none.
    int commonType = 0;

private:
    void add(int id, int type);
    void finish();
};

} // namespace Kesto::DataStorage
