#pragma once

// The per-element conversions between the numeric element types: the reference that
// every faster kernel is checked against.

#include <cstdint>
#include <type_traits>

namespace Kesto::DataStorage::scalar {

// Nearest representable reciprocals. Conversions multiply by them rather than divide,
// which is what the vector kernels do too, so both forms give the same bits.
inline constexpr float kInv255f = 0.003921568859368563f;
inline constexpr float kInv65535f = 1.5259021893143654e-05f;
inline constexpr double kInv255d = 0.00392156862745098;
inline constexpr double kInv65535d = 1.5259021896696422e-05;

template <class T>
constexpr T maxOf()
{
    return static_cast<T>(std::is_same_v<T, std::uint8_t> ? 255 : 65535);
}

template <class F>
constexpr F reciprocalOf(bool eightBit)
{
    if constexpr (std::is_same_v<F, float>)
        return eightBit ? kInv255f : kInv65535f;
    else
        return eightBit ? kInv255d : kInv65535d;
}

// Float to integer: x * max + 0.5 in the source's precision, truncated, low bits kept,
// so values outside [0, 1] wrap instead of clamping. NaN, infinities and products
// whose truncation does not fit an int32 give 0, as the vector kernels' integer
// indefinite does after masking.
template <class I, class F>
inline I floatToInt(F x)
{
    const F p = x * static_cast<F>(maxOf<I>()) + static_cast<F>(0.5);
    const double wide = static_cast<double>(p);
    if (!(wide > -2147483649.0 && wide < 2147483648.0))
        return 0;
    return static_cast<I>(static_cast<std::uint32_t>(static_cast<std::int32_t>(p)));
}

template <class D, class S>
inline D convert(S x)
{
    constexpr bool srcInt = std::is_integral_v<S>;
    constexpr bool dstInt = std::is_integral_v<D>;
    if constexpr (std::is_same_v<D, S>) {
        return x;
    } else if constexpr (srcInt && dstInt) {
        if constexpr (std::is_same_v<S, std::uint8_t>)
            return static_cast<D>(x * 257u);
        else
            return static_cast<D>((static_cast<unsigned>(x) + 127u) / 257u);
    } else if constexpr (srcInt) {
        return static_cast<D>(x) * reciprocalOf<D>(std::is_same_v<S, std::uint8_t>);
    } else if constexpr (dstInt) {
        return floatToInt<D>(x);
    } else {
        // Adding 0.0 turns -0.0 into +0.0; NaN and infinities pass.
        if constexpr (std::is_same_v<S, float>)
            return static_cast<D>(x) + 0.0;
        else
            return static_cast<D>(x + 0.0);
    }
}

} // namespace Kesto::DataStorage::scalar
