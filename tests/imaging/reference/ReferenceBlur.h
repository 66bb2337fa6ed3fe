#pragma once

// Plain, single-threaded versions of the blur kernels, written the obvious way so the
// restructured kernels of the effect can be checked against them.

#include <vector>

namespace Kesto::Reference {

void boxBlurPass(int rx, int ry, int width, int height, const float *src, float *dst, int left,
                 int top, int right, int bottom);

// Three {r, 0} passes and then three {0, r} passes of boxBlurPass over the whole image.
std::vector<float> boxGauss2D(const std::vector<float> &src, int width, int height, float sigma);

// The glow by the formulas, one task per kind, on its own squares.
std::vector<float> motionBlur(int width, int height, const std::vector<float> &input,
                              bool inverting, float sigma);

// Bilinear sample of the rotate-in step at square position (i, j) for the given angle.
float rotateInSample(const std::vector<float> &input, int width, int height, int i, int j,
                     float cosine, float sine);

// The extended-box engine on one unweighted channel: every line of the processing area
// blurred along Y, then along X, with the recurrence written per sample. Pixels outside
// rect keep the values of src.
std::vector<float> gaussianBlur(const std::vector<float> &src, int width, int height, float sigmaX,
                                float sigmaY, int left, int top, int right, int bottom);

} // namespace Kesto::Reference
