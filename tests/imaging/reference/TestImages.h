#pragma once

// Inputs and comparisons shared by the blur tests.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Kesto::Reference {

// n uniform values in [lo, hi), the same for the same seed.
inline std::vector<float> randomValues(std::size_t n, unsigned seed, float lo = 0.0f,
                                       float hi = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (float &x : v)
        x = d(rng);
    return v;
}

inline std::vector<float> randomImage(int w, int h, unsigned seed)
{
    return randomValues(std::size_t(w) * std::size_t(h), seed);
}

inline float maxAbsDiff(const std::vector<float> &a, const std::vector<float> &b)
{
    float m = 0.0f;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

} // namespace Kesto::Reference
