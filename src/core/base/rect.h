#pragma once
// A pixel rectangle in preview coordinates: left and top included, right and bottom
// excluded, the way the drawing operations fill it.

#include <algorithm>
#include <cstdint>

namespace tessaly {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  ///< excluded
    int32_t bottom = 0; ///< excluded

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr Rect intersected(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        if (r.empty()) {
            return Rect{};
        }
        return r;
    }
    /// Smallest rectangle holding both; an empty operand does not count.
    constexpr Rect united(const Rect& o) const {
        if (empty()) {
            return o;
        }
        if (o.empty()) {
            return *this;
        }
        return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                    std::max(bottom, o.bottom)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

} // namespace tessaly
