#pragma once

// The vector kernels here take the build that KernelIsa.h chooses.
#include "imaging/effect/KernelIsa.h"

#include <array>

namespace Kesto {

// Half-widths of a box window: the window spans 2 * x + 1 columns and 2 * y + 1 rows.
struct BoxRadius
{
    int x = 0;
    int y = 0;
};

// Box mean of a row-major width x height float image. For every pixel of the rectangle
// [left, right) x [top, bottom), clipped to the image, dst is the mean of src over the
// window around it clipped to the image. dst is written only inside the clipped rectangle.
// A negative radius counts as 0. Throws std::invalid_argument when src == dst.
//
// Every box mean here is the window's sum, kept in double, times the reciprocal of its
// pixel count, rounded once to float. For samples of [0, 1] at or above 2^-25 and windows
// below 32 pixels (larger windows need somewhat larger samples) the double sums are exact,
// so a mean does not depend on where a running sum started: a call over part of the image
// gives the bits of a call over all of it.
void boxBlurPass(BoxRadius radius, int width, int height, const float *src, float *dst, int left,
                 int top, int right, int bottom);

// Radii of three successive box passes whose combined variance approximates sigma^2.
// NaN and infinities give no blur; the sign of sigma is ignored; |sigma| is capped at 1e6.
std::array<int, 3> boxesForGauss(float sigma);

// Three {r, 0} passes over the rows [rowBegin, rowEnd) of src into the same rows of dst,
// the same values as boxBlurPass row by row. src and dst must differ.
void boxRowPasses(const std::array<int, 3> &radii, int width, int rowBegin, int rowEnd,
                  const float *src, float *dst);

// Three {0, r} passes over the columns [columnBegin, columnEnd) and all rows: src -> dst,
// dst -> src, src -> dst. The result is in dst; src is used as scratch within those
// columns, so ranges of columns can run on different threads.
void boxColumnPasses(const std::array<int, 3> &radii, int width, int height, int columnBegin,
                     int columnEnd, float *src, float *dst);

// Gaussian of a width x height float image by three row passes followed by three column
// passes with the radii of boxesForGauss(sigma), split over effectThreadCount() threads.
// temp holds width x height floats. src may equal dst.
void boxGauss2D(const float *src, float *dst, float *temp, int width, int height, float sigma);

} // namespace Kesto
