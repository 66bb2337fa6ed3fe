#pragma once

// Plain, single-threaded grain step, written straight from its description on whole-frame
// buffers, so the parallel code can be checked against it.

#include "reference/ReferenceDeform.h"

#include <vector>

namespace Kesto::Reference {

// The grain field of a width x height frame.
std::vector<float> grainField(int width, int height, int smooth, int angle);

// The grain added to the luminance of a frame with the given field.
Planes applyGrain(const Planes &src, const std::vector<float> &field, int amount);

} // namespace Kesto::Reference
