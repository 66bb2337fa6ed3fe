#pragma once

// The whole effect read literally: every step in its order on whole-frame buffers,
// single-threaded, built from the plain kernels of the steps. The effect's restructured
// pipeline is checked against it.

#include "imaging/effect/FilterParams.h"
#include "reference/SyntheticFrame.h"

namespace Kesto::Reference {

// The filtered frame (alpha copied from src), for a frame of at least 10 x 10 and a record
// already clamped to its ranges.
Frame8 filterFrame(const Frame8 &src, const FilterParams &params);

} // namespace Kesto::Reference
