#pragma once

#include <cstdint>

namespace Kesto::DataStorage {

// Element type codes of the pixel storage. The four numeric types stand for 0 to 1
// (the integer ones over their full range); a positive code n is an opaque element of
// n bytes that can only be copied. 0 and every other code are invalid.
inline constexpr int kTypeU8 = -1;
inline constexpr int kTypeU16 = -2;
inline constexpr int kTypeF32 = -3;
inline constexpr int kTypeF64 = -4;
inline constexpr int kMaxOpaqueSize = 255;

constexpr bool isNumericType(int type)
{
    return type >= kTypeF64 && type <= kTypeU8;
}

constexpr bool isValidType(int type)
{
    return isNumericType(type) || (type >= 1 && type <= kMaxOpaqueSize);
}

// Bytes per element: 1, 2, 4, 8 for the numeric codes (1 << (-c - 1)), n for an
// opaque code, 0 for an invalid one.
constexpr int elementSize(int type)
{
    if (isNumericType(type))
        return 1 << (~type & 31);
    return isValidType(type) ? type : 0;
}

} // namespace Kesto::DataStorage
