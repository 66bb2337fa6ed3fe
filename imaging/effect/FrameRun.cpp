/*
 * Takes one frame through the filter: the record is clamped and the work area leased before the
 * constructor body sizes the area and the planar frame, and filter() then hands all three to
 * filterFrame.
 */
#include "imaging/effect/FrameRun.h"

namespace Kesto::FilterCoreDetail {

namespace {

FilterParams clamped(const FilterParams &params)
{
    FilterParams copy = params;
    clampToRanges(copy);
    return copy;
}

} // namespace

FrameSize checkFrameSize(int width, int height)
{
    if (width < kMinFrameSide || height < kMinFrameSide)
        return FrameSize::TooSmall;
    return WorkArea::frameFits(width, height) ? FrameSize::Fits : FrameSize::TooLarge;
}

FrameRun::FrameRun(const FilterParams &params, int width, int height, bool withAlpha)
    : m_params(clamped(params))
    , m_area(acquireWorkArea())
{
    m_area->sizeForFrame(width, height);
    m_frame->resize(width, height, withAlpha);
}

void FrameRun::filter()
{
    filterFrame(*m_area, m_params, *m_frame);
}

} // namespace Kesto::FilterCoreDetail
