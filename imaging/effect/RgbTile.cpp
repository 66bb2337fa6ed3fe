/*
 * Gives 8-bit write access to a frame's colour channels tile by tile; hasRgb8 must pass first,
 * since RgbTile casts samples to bytes without checking their type.
 */
#include "imaging/effect/RgbTile.h"

#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelPlane.h"

#include <QDebug>

namespace Kesto {

using DataStorage::DataChannel;

bool hasRgb8(const DataStorage::PixelPlane &plane, const char *step)
{
    for (int id : kRgbChannelIds) {
        if (plane.channelType(id) != DataStorage::kTypeU8) {
            qWarning("%s: channel %d is not an 8-bit channel, frame left unchanged\n", step, id);
            return false;
        }
    }
    return true;
}

void rgbChannelsForWrite(DataStorage::PixelPlane &plane, DataChannel *out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = plane.channelForWrite(kRgbChannelIds[c]);
}

// The rectangle comes from channel 0 alone, so the three channels must match in size.
RgbTile::RgbTile(DataChannel *const channels[3], int tile)
    : rect(channels[0]->tileRect(tile))
    , m_writers {{channels[0], tile, DataChannel::TileReadWrite::kModeSample},
                 {channels[1], tile, DataChannel::TileReadWrite::kModeSample},
                 {channels[2], tile, DataChannel::TileReadWrite::kModeSample}}
{
    // Taken in the body because m_writers is declared, and so constructed, after data; a null
    // pointer makes isValid() false.
    for (int c = 0; c < 3; ++c)
        data[c] = static_cast<std::uint8_t *>(m_writers[c].data());
}

} // namespace Kesto
