#pragma once

namespace Kesto {

class WorkArea;

// The directional glow of MotionBlur, computed tile by tile instead of over whole rotation
// squares. The square of each angle is cut into fixed tiles; for each tile that the frame
// reaches, its samples plus a halo of the three box radii are rotated in, blurred along
// rows and columns, combined, and rotated back into the output pixels whose bilinear cell
// lies in the tile. Every output pixel takes its value from exactly one tile per angle, so
// neither the order of the tiles nor the thread count changes the result. The running sums
// restart at each halo; the box passes sum exactly (BoxBlur.h), so the values are those of
// whole-square sums but for samples too small for an exact sum.
//
// Several channels of one frame share the rotations: positions, indices and weights are
// worked out once per sample and applied to each channel. outputs must hold width x height
// floats each and are overwritten. At most kMaxGlowChannels channels. The caller checks
// the sizes (MotionBlur does).
constexpr int kMaxGlowChannels = 4;

void glowBands(WorkArea &wa, int width, int height, const float *const *inputs,
               float *const *outputs, int channels, bool inverting, float sigma);

namespace detail {
// Rows and columns of a tile of the square for a halo of `halo` samples (the sum of the
// three box radii).
int glowTileSide(int halo);
} // namespace detail

} // namespace Kesto
