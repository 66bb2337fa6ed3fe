/*
 * Converts an interleaved 8-bit frame, alpha first, into planes, runs the effect on them and packs
 * the result back. applyFilter turns bad arguments away first, then a FrameRun supplies the one
 * planar frame that the import fills, the filter works on and the export reads. The three stages
 * share that frame, so each must finish before the next begins.
 */
#include "imaging/effect/applyFilter.h"

#include "imaging/datastorage/ScalarConvert.h"
#include "imaging/effect/FilterCoreDetail.h"
#include "imaging/effect/FrameRun.h"
#include "imaging/effect/RangeTasks.h"

#include <QtGlobal>

#include <cstddef>

namespace Kesto {

using namespace FilterCoreDetail;

namespace {

// Reads rows [y0, y1) of the frame into planar form: colours as floats in [0, 1], alpha
// as bytes.
void importRows(const std::uint8_t *src, std::size_t rowBytes, PlanarFrame &frame, int y0,
                int y1)
{
    const std::size_t w = std::size_t(frame.width);
    for (std::size_t y = std::size_t(y0); y < std::size_t(y1); ++y) {
        const std::uint8_t *in = src + y * rowBytes;
        // The source advances by its own row step, while the planes are packed at w samples per
        // row. With a width of 100 and rows 416 bytes apart, row 2 starts at source byte 832 but
        // at plane index 200.
        const std::size_t row = y * w;
        float *r = frame.colour[0].data() + row;
        float *g = frame.colour[1].data() + row;
        float *b = frame.colour[2].data() + row;
        std::uint8_t *a = frame.alpha.data() + row;
        for (std::size_t x = 0; x < w; ++x) {
            a[x] = in[4 * x];
            r[x] = float(in[4 * x + 1]) * DataStorage::scalar::kInv255f;
            g[x] = float(in[4 * x + 2]) * DataStorage::scalar::kInv255f;
            b[x] = float(in[4 * x + 3]) * DataStorage::scalar::kInv255f;
        }
    }
}

// Packs rows [y0, y1) from the byte planes, not from the float colours that importRows filled, so
// it gives the result only after the filter has run. Alpha comes from the same plane the import
// wrote.
void exportRows(PlanarFrame &frame, std::uint8_t *dst, std::size_t rowBytes, int y0, int y1)
{
    const std::size_t w = std::size_t(frame.width);
    for (std::size_t y = std::size_t(y0); y < std::size_t(y1); ++y) {
        std::uint8_t *out = dst + y * rowBytes;
        const std::size_t row = y * w;
        const std::uint8_t *r = frame.bytePlane(0) + row;
        const std::uint8_t *g = frame.bytePlane(1) + row;
        const std::uint8_t *b = frame.bytePlane(2) + row;
        const std::uint8_t *a = frame.alpha.data() + row;
        for (std::size_t x = 0; x < w; ++x) {
            out[4 * x] = a[x];
            out[4 * x + 1] = r[x];
            out[4 * x + 2] = g[x];
            out[4 * x + 3] = b[x];
        }
    }
}

} // namespace

bool applyFilter(int width, int height, const std::uint8_t *src, int srcRowBytes, std::uint8_t *dst,
                 int dstRowBytes, const FilterParams &params)
{
    if (!src || !dst)
        return false;
    if (checkFrameSize(width, height) != FrameSize::Fits)
        return false;
    // Formed in 64 bits so that four times a large width cannot overflow int. The comparison also
    // turns away zero and negative row steps, since width is positive by now.
    const std::int64_t packedRowBytes = 4 * std::int64_t(width);
    if (srcRowBytes < packedRowBytes || dstRowBytes < packedRowBytes)
        return false;

    FrameRun run(params, width, height, true);
    PlanarFrame &frame = run.frame();
    // The whole source is read before dst is written, so src may be dst. Rows are
    // independent, so both copies are split over the effect's threads.
    runRangeTasks(height, 16, [&](int y0, int y1) {
        importRows(src, std::size_t(srcRowBytes), frame, y0, y1);
    });
    run.filter();
    runRangeTasks(height, 16, [&](int y0, int y1) {
        exportRows(frame, dst, std::size_t(dstRowBytes), y0, y1);
    });
    return true;
}

} // namespace Kesto
