#pragma once

// The guided filter and the sharpen arithmetic read straight off their definitions: one
// full-frame window mean per quantity (each window's own average, not a running sum),
// single-threaded, every intermediate in its own image.
// The restructured kernels of the effect are checked against these.

#include <vector>

namespace Kesto::Reference {

using Image = std::vector<float>;

// The guided filter of p guided by I, radius n, regulariser eps; the output clamped to [0, 1].
Image guidedFilter(const Image &I, const Image &p, int width, int height, int n, float eps);

// Luminance 0.299 R + 0.587 G + 0.114 B of three images.
Image luminance(const Image &r, const Image &g, const Image &b);

// sharpen on three float channels (values already in [0, 1]): base from the guided filter of
// each channel guided by the luminance (radius n = int(3 r + 0.5), at least 1 below 2,
// eps = r * r) when r >= 0.1, then the unsharp mask or, with boost != 0, the YCbCr and HSL
// colour boost. Channels are updated in place.
void sharpen(Image &r, Image &g, Image &b, int width, int height, float radius, float amount,
             float boost);

// fineDetail on three float channels in place: guided filter radius 3, eps 0.01, then the
// unsharp mask with the amount.
void fineDetail(Image &r, Image &g, Image &b, int width, int height, float amount);

} // namespace Kesto::Reference
