#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/datastorage/DataChannel.h"

namespace Kesto::test {

using DataStorage::DataChannel;

// Identity of the tile in a slot.
inline const void *tileId(const DataChannel &c, int tile)
{
    return DataChannel::TileReadOnly(&c, tile).data();
}

// Every element of the channel, row-major, element by element as bytes.
inline std::vector<unsigned char> allBytes(const DataChannel &c)
{
    std::vector<unsigned char> out(std::size_t(c.width()) * std::size_t(c.height()) * std::size_t(c.elementSize()));
    DataStorage::getData(c, c.rect(), out.data(), unsigned(c.width() * c.elementSize()));
    return out;
}

template <class T>
T elementAt(const DataChannel &c, int x, int y)
{
    T v{};
    DataStorage::getData(c, {x, y, x + 1, y + 1}, &v, sizeof v);
    return v;
}

template <class T>
void setElement(DataChannel &c, int x, int y, T v)
{
    DataStorage::setData(c, {x, y, x + 1, y + 1}, &v, sizeof v);
}

// Fills a w x h u8 channel with the pattern (x * 31 + y * 17 + seed) mod 251.
inline DataChannel patternChannel(int w, int h, int seed = 0)
{
    DataChannel c({w, h}, -1);
    std::vector<std::uint8_t> buf(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            buf[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t((x * 31 + y * 17 + seed) % 251);
    DataStorage::setData(c, c.rect(), buf.data(), unsigned(w));
    return c;
}

} // namespace Kesto::test
