/*
 * Builds interleaved pixel layouts: the constructors append entries through add, then finish
 * derives offsets, the id index, the pixel size and the common type. finish comes last because it
 * reads the final entries.
 */
#include "imaging/datastorage/PixelFormat.h"

#include "imaging/datastorage/ElementType.h"

namespace Kesto::DataStorage {

PixelFormat::PixelFormat()
{
    finish();
}

PixelFormat::PixelFormat(std::initializer_list<int> ids, int type)
{
    for (int id : ids)
        add(id, type);
    finish();
}

PixelFormat::PixelFormat(const std::vector<int> &ids, int type)
{
    for (int id : ids)
        add(id, type);
    finish();
}

PixelFormat::PixelFormat(unsigned mask, int type)
{
    for (int bit = 0; bit < kChannelIds; ++bit)
        if (mask & (1u << bit))
            add(bit, type);
    finish();
}

void PixelFormat::add(int id, int type)
{
    if (count >= kMaxEntries || id < 0 || id >= kChannelIds)
        return;
    entries[count++] = {id, type};
}

void PixelFormat::finish()
{
    for (std::int8_t &i : indexOf)
        i = -1;
    pixelBytes = 0;
    commonType = count > 0 ? entries[0].type : 0;
    for (int k = 0; k < kMaxEntries; ++k) {
        offsets[k] = 0;
        if (k >= count)
            continue;
        // Two entries of a two-byte type get offsets 0 and 2, and pixelBytes ends at 4.
        offsets[k] = pixelBytes;
        // A repeated id keeps its first index, though the later entry still takes up bytes.
        if (indexOf[entries[k].id] < 0)
            indexOf[entries[k].id] = std::int8_t(k);
        pixelBytes += elementSize(entries[k].type);
        if (entries[k].type != commonType)
            commonType = 0;
    }
}

} // namespace Kesto::DataStorage
