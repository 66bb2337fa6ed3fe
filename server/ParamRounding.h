#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Kesto {

// Rounding of parameter values, which may come from the other process as any float. The
// roundings return integral doubles so that sums with them cannot overflow; saturatedInt32
// makes the one conversion to int32, which is then defined for every input.

// Values beyond int32 give its limits, NaN gives 0.
inline int32_t saturatedInt32(double x)
{
    if (std::isnan(x))
        return 0;
    return int32_t(std::clamp(x, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// Halves away from zero: 2.5 -> 3, -2.5 -> -3.
inline double roundHalfAwayFromZero(double x)
{
    return std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5);
}

// Halves upward: 2.5 -> 3, -2.5 -> -2. A negative value is first shifted by an integer k to a
// positive fraction, which the cut toward zero then rounds like a positive value.
inline double roundHalfUp(double x)
{
    if (!std::isfinite(x))
        return x;
    if (x >= 0.0)
        return std::trunc(x + 0.5);
    const double k = std::trunc(x - 1.0);
    return k + std::trunc(x - k + 0.5);
}

} // namespace Kesto
