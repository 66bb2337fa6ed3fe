/*
 * Shifts every pixel of a three-channel frame by a smooth noise field and samples the source
 * bilinearly at the shifted position. The seed fixes the noise, so equal arguments give equal
 * frames. Positions past the edges are mirrored back inside. Width and height must be at least 2,
 * or the clamp bounds cross.
 */
#include "reference/ReferenceDeform.h"

#include "imaging/effect/Deform.h"

#include <algorithm>
#include <cmath>

namespace Kesto::Reference {

Planes deform(const Planes &src, int width, int height, int refraction, int wavelen, int seed)
{
    Planes dst = src;
    const float scale = std::max(1.0f, float(std::min(width, height)) / 1000.0f);
    const float wl = float(wavelen) * scale;
    GradientNoise noise;
    noise.init(seed);
    noise.setOctaves(1, 2.0f, 2.0f);
    // The largest shift in pixels: refraction 50 and wavelen 20 on a frame with a short side up to
    // 1000 give 2 * 20 * 0.1125 = 4.5.
    const float D = 2.0f * wl * (float(refraction) / 100.0f * 0.25f * 0.9f);
    const float freq = 1.0f / wl;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = float(x);
            const float py = float(y);
            float noiseX = noise.fractal(freq * px, freq * py, 0.5f);
            float noiseY = noise.fractal(freq * px, freq * py, 1.5f);
            noiseX = std::clamp(noiseX, -1.0f, 1.0f);
            noiseY = std::clamp(noiseY, -1.0f, 1.0f);
            const float dx = std::clamp(noiseX * D, float(2 - width), float(width - 2));
            const float dy = std::clamp(noiseY * D, float(2 - height), float(height - 2));
            float sx = px + dx;
            // Mirrors at width - 2: for width 100, 100.5 becomes 196 - 100.5 = 95.5. The abs then
            // folds negative positions, such as -3.25 to 3.25.
            if (sx >= float(width - 2))
                sx = float(2 * (width - 2)) - sx;
            sx = std::abs(sx);
            float sy = py + dy;
            if (sy >= float(height - 2))
                sy = float(2 * (height - 2)) - sy;
            sy = std::abs(sy);
            const int ix = int(sx);
            const float fx = sx - float(ix);
            const int iy = int(sy);
            const float fy = sy - float(iy);
            // Leaves room for the neighbour at qx + 1.
            const int qx = std::clamp(ix, 0, width - 2);
            const int qy = std::clamp(iy, 0, height - 2);
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int i, int j) { return float(src[c][j * width + i]); };
                const float value = at(qx, qy) * (1 - fx) * (1 - fy)
                    + at(qx + 1, qy) * fx * (1 - fy) + at(qx, qy + 1) * (1 - fx) * fy
                    + at(qx + 1, qy + 1) * fx * fy;
                dst[c][y * width + x] = std::uint8_t(int(value + 0.5f));
            }
        }
    }
    return dst;
}

} // namespace Kesto::Reference
