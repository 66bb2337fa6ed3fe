#pragma once

// Plain, single-threaded deformation, written straight from its description on whole-frame
// buffers, so the tiled and parallel code can be checked against it.

#include <array>
#include <cstdint>
#include <vector>

namespace Kesto::Reference {

using Planes = std::array<std::vector<std::uint8_t>, 3>;

// The deformation of a width x height frame (three planar 8-bit channels).
Planes deform(const Planes &src, int width, int height, int refraction, int wavelen, int seed);

} // namespace Kesto::Reference
