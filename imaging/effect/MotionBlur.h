#pragma once

#include <array>
#include <vector>

namespace Kesto {

class WorkArea;

// Shared by all tasks of one MotionBlur call; the angle fields change only between kinds.
struct MotionContext
{
    const float *input = nullptr;
    float *output = nullptr;
    float *rotated = nullptr;
    float *rowBlur = nullptr;
    float *columnBlur = nullptr;
    int width = 0;
    int height = 0;
    int side = 0; // M
    float centreX = 0.0f;
    float centreY = 0.0f;
    float squareCentre = 0.0f;
    float sigma = 0.0f;
    float cosine = 1.0f;
    float sine = 0.0f;
    bool inverting = false;
    std::array<int, 3> radii {};
};

// One task: kind 1 rotates rows [begin, end) of the square in, 2 blurs those rows, 3 blurs
// columns [begin, end), 4 rotates frame rows [begin, end) back into the output.
struct s_taskMotion
{
    const MotionContext *context;
    int kind;
    int begin;
    int end;
};

// Runs one task; always true, so a filtered task list stays as it is.
bool motionTask(const s_taskMotion &task);

// The glow of one float channel: the largest (smallest when inverting) of 14 directional
// Gaussians of length sigma. input holds width x height values; output is resized to the
// same. Throws std::invalid_argument for a size mismatch or a non-positive side, and
// std::length_error when the rotation square would exceed 2^31 - 1 elements.
// Computed band by band over tiles of the squares (GlowBands.h), on Qt's global pool.
void MotionBlur(WorkArea &wa, int width, int height, const std::vector<float> &input,
                std::vector<float> &output, bool inverting, float sigma);

// MotionBlur of three channels of one frame with one length, as three calls would give it
// (and log it), with the rotations' positions and weights shared by the channels.
void MotionBlurChannels(WorkArea &wa, int width, int height,
                        const std::array<const std::vector<float> *, 3> &inputs,
                        const std::array<std::vector<float> *, 3> &outputs, bool inverting,
                        float sigma);

// The same for 1 to 3 channels given as pointers to width x height floats each; outputs
// are overwritten and must not overlap the inputs.
void MotionBlurChannels(WorkArea &wa, int width, int height, const float *const *inputs,
                        float *const *outputs, int channels, bool inverting, float sigma);

namespace detail {
// The plain form: the four kinds of motionTask over whole squares (squareA, squareB and
// squareC of the work area), as lists on Qt's global pool. The banded glow is checked
// against it.
void motionBlurByKinds(WorkArea &wa, int width, int height, const std::vector<float> &input,
                       std::vector<float> &output, bool inverting, float sigma);
} // namespace detail

} // namespace Kesto
