#pragma once

#include "imaging/datastorage/DataChannel.h"
#include "imaging/kernel/Geometry.h"

#include <cstdint>

namespace Kesto {

namespace DataStorage {
class PixelPlane;
}

// Channel ids of the effect's colour channels.
constexpr int kRgbChannelIds[3] = {2, 3, 4};

// Whether plane has 8-bit red, green and blue channels; when not, logs "<step>: channel <id>
// is not an 8-bit channel, frame left unchanged".
bool hasRgb8(const DataStorage::PixelPlane &plane, const char *step);

// The red, green and blue channels of plane, each detached first when another plane shares it.
void rgbChannelsForWrite(DataStorage::PixelPlane &plane, DataStorage::DataChannel *out[3]);

// Mode-0 writers on one tile of the three colour channels: data[c] is the tile's sample
// (rect.left, rect.top) of channel c, rows DataChannel::kTileSide samples apart; rect is the
// part of the tile inside the channels.
class RgbTile
{
public:
    RgbTile(DataStorage::DataChannel *const channels[3], int tile);
    RgbTile(const RgbTile &) = delete;
    RgbTile &operator=(const RgbTile &) = delete;

    bool isValid() const { return data[0] && data[1] && data[2]; }

    std::uint8_t *data[3];
    Rect rect;

private:
    DataStorage::DataChannel::TileReadWrite m_writers[3];
};

} // namespace Kesto
