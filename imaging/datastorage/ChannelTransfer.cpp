#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/datastorage/DataChannel.h"
#include "imaging/kernel/ParallelFor.h"

namespace Kesto::DataStorage {

namespace {

constexpr int kSide = DataChannel::kTileSide;
// The caller and two pool workers: more threads only contend for memory bandwidth.
constexpr unsigned kTransferThreads = 3;

struct TileSpan {
    Rect clipped;
    int tx0, ty0, columns, rows;
    unsigned count() const { return unsigned(columns) * unsigned(rows); }
    int tile(const DataChannel &c, unsigned i) const
    {
        return (ty0 + int(i) / columns) * c.tilesX() + tx0 + int(i) % columns;
    }
};

TileSpan spanOf(const DataChannel &channel, const Rect &rect)
{
    TileSpan s{rect.intersected(channel.rect()), 0, 0, 0, 0};
    if (s.clipped.isEmpty())
        return s;
    s.tx0 = s.clipped.left / kSide;
    s.ty0 = s.clipped.top / kSide;
    s.columns = (s.clipped.right + kSide - 1) / kSide - s.tx0;
    s.rows = (s.clipped.bottom + kSide - 1) / kSide - s.ty0;
    return s;
}

// Visits every tile under the clipped rectangle, tile-parallel. Each chunk makes one
// accessor and moves it along its tiles; copyPiece(accessor, tile, piece, offset) gets
// the part of the rectangle in the tile and the buffer offset of its top-left, relative
// to the rectangle as passed so that clipping never shifts the buffer.
template <class MakeAccessor, class CopyPiece>
void transferTiles(const DataChannel &channel, const Rect &rect, unsigned rowBytes, MakeAccessor make,
                   CopyPiece copyPiece)
{
    const TileSpan span = spanOf(channel, rect);
    if (span.clipped.isEmpty())
        return;
    const std::int64_t es = channel.elementSize();
    parallelFor(
        0, span.count(),
        [&](unsigned lo, unsigned hi) {
            auto accessor = make();
            for (unsigned i = lo; i < hi; ++i) {
                const int tile = span.tile(channel, i);
                const Rect piece = span.clipped.intersected(channel.tileRect(tile));
                const std::int64_t offset =
                    std::int64_t(piece.top - rect.top) * rowBytes + std::int64_t(piece.left - rect.left) * es;
                copyPiece(accessor, tile, piece, std::ptrdiff_t(offset));
            }
        },
        1, kTransferThreads);
}

std::size_t tileOffset(const Rect &piece, std::size_t es)
{
    return (std::size_t(piece.top % kSide) * kSide + std::size_t(piece.left % kSide)) * es;
}

} // namespace

void setData(DataChannel &channel, const Rect &rect, const void *src, unsigned rowBytes)
{
    const auto *base = static_cast<const unsigned char *>(src);
    const std::size_t es = std::size_t(channel.elementSize());
    transferTiles(
        channel, rect, rowBytes,
        [&] { return DataChannel::TileReadWrite(&channel, -1, DataChannel::TileReadWrite::kModeCheck); },
        [&](DataChannel::TileReadWrite &writer, int tile, const Rect &piece, std::ptrdiff_t offset) {
            // A piece that covers the whole tile replaces it: a shared tile need not be
            // copied before it is overwritten.
            writer.switchTo(tile, piece == channel.tileRect(tile));
            auto *d = static_cast<unsigned char *>(writer.data()) + tileOffset(piece, es);
            const unsigned char *s = base + offset;
            const std::size_t bytes = std::size_t(piece.width()) * es;
            for (int y = 0; y < piece.height(); ++y)
                std::memcpy(d + std::size_t(y) * kSide * es, s + std::ptrdiff_t(y) * rowBytes, bytes);
        });
}

void getData(const DataChannel &channel, const Rect &rect, void *dst, unsigned rowBytes)
{
    auto *base = static_cast<unsigned char *>(dst);
    const std::size_t es = std::size_t(channel.elementSize());
    transferTiles(
        channel, rect, rowBytes, [&] { return DataChannel::TileReadOnly(&channel); },
        [&](DataChannel::TileReadOnly &reader, int tile, const Rect &piece, std::ptrdiff_t offset) {
            reader.switchTo(tile);
            const auto *s = static_cast<const unsigned char *>(reader.data()) + tileOffset(piece, es);
            unsigned char *d = base + offset;
            const std::size_t bytes = std::size_t(piece.width()) * es;
            for (int y = 0; y < piece.height(); ++y)
                std::memcpy(d + std::ptrdiff_t(y) * rowBytes, s + std::size_t(y) * kSide * es, bytes);
        });
}

} // namespace Kesto::DataStorage
