/*
 * Small value types for sizes, points and rectangles, templated on the coordinate type and aliased
 * for int. They start at zero and check nothing, so a rectangle may hold reversed edges.
 */
#pragma once

#include <algorithm>

namespace Kesto {
namespace Detail {

template <class T>
struct SizeT {
    T width = 0;
    T height = 0;
    friend bool operator==(const SizeT &a, const SizeT &b) { return a.width == b.width && a.height == b.height; }
    friend bool operator!=(const SizeT &a, const SizeT &b) { return !(a == b); }
};

template <class T>
struct PointT {
    T x = 0;
    T y = 0;
    friend bool operator==(const PointT &a, const PointT &b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const PointT &a, const PointT &b) { return !(a == b); }
};

// Half-open rectangle: right and bottom are exclusive.
template <class T>
struct RectT {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    // Reversed edges count as empty too, not just equal ones.
    bool isEmpty() const { return left >= right || top >= bottom; }
    T width() const { return right - left; }
    T height() const { return bottom - top; }

    // Without overlap the result has reversed edges instead of being reset to zero: x ranges [0,
    // 10) and [20, 30) give left 20 and right 10, a width of -10. Test isEmpty() before using the
    // width or height.
    RectT intersected(const RectT &o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    RectT translated(T dx, T dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    // Compares edges, not covered area, so two empty rectangles at different places are unequal.
    friend bool operator==(const RectT &a, const RectT &b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const RectT &a, const RectT &b) { return !(a == b); }
};

} // namespace Detail

using Size = Detail::SizeT<int>;
using Point = Detail::PointT<int>;
using Rect = Detail::RectT<int>;

} // namespace Kesto
