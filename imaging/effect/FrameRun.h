#pragma once

#include "imaging/effect/FilterCoreDetail.h"
#include "imaging/effect/FilterParams.h"
#include "imaging/effect/WorkArea.h"

namespace Kesto::FilterCoreDetail {

// The way into the pipeline that both entries (applyFilter for packed pixels, FilterCore for
// pixel planes) share, so that they accept the same frames and run them alike.

enum class FrameSize {
    Fits,
    TooSmall, // a side below kMinFrameSide
    TooLarge, // beyond what the work area's buffers can address
};

FrameSize checkFrameSize(int width, int height);

// One frame on its way through the pipeline: a copy of the record clamped to its ranges,
// the work area sized for the frame and the planar frame, all held until the result has
// been read out. The caller fills the frame's colour planes (and alpha, when it asked for
// one), calls filter(), and reads the result from the frame's bytes.
class FrameRun
{
public:
    // width and height must have passed checkFrameSize.
    FrameRun(const FilterParams &params, int width, int height, bool withAlpha);
    FrameRun(const FrameRun &) = delete;
    FrameRun &operator=(const FrameRun &) = delete;

    PlanarFrame &frame() const { return *m_frame; }
    void filter();

private:
    FilterParams m_params;
    WorkAreaLease m_area;
    PlanarFrameLease m_frame;
};

} // namespace Kesto::FilterCoreDetail
