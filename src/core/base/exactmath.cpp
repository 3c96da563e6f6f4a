/*
 * Converts between percentages and pixel sizes in long double and brings each result to an integer
 * through Round, keeping no state; cappedDepthFromPercent builds on depthFromPercent.
 */
#include "core/base/exactmath.h"

#include <algorithm>
#include <limits>

namespace tessaly {

int32_t depthFromPercent(uint32_t height, int32_t percent) {
    const long double value = ((static_cast<long double>(height) * 0.5L) * percent) * 0.01L;
    return static_cast<int32_t>(Round(value));
}

int32_t cappedDepthFromPercent(uint32_t width, uint32_t height, int32_t percent) {
    const int32_t depth = depthFromPercent(height, percent);
    const uint32_t halfWidth = width / 2;
    // The original compares unsigned width div 2 with the signed depth; a negative
    // depth cannot come from a percentage of 0..99, so a signed compare is equivalent.
    if (static_cast<int64_t>(halfWidth) < depth) {
        return static_cast<int32_t>(halfWidth);
    }
    return depth;
}

std::optional<int32_t> percentFromDepth(int32_t depth, uint32_t height) {
    // Widened before multiplying, so the product cannot overflow ahead of the range test: depth
    // 21474837 gives 2147483700, past 2147483647, and the result is empty.
    const int64_t product = static_cast<int64_t>(depth) * 100;
    if (height == 0 || product > std::numeric_limits<int32_t>::max() ||
        product < std::numeric_limits<int32_t>::min()) {
        return std::nullopt;
    }
    const long double value =
        static_cast<long double>(product) / (static_cast<long double>(height) * 0.5L);
    // The clamp runs on 64 bits, before the narrowing cast: product 2147483600 at height 1 is
    // divided by 0.5, giving 4294967200, held at 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(
        Round(value), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t captionOffset(int32_t percent, uint32_t extent) {
    const long double value = ((percent * 0.01L) * 0.5L) * static_cast<long double>(extent);
    return static_cast<int32_t>(Round(value));
}

int64_t halfChannel(int64_t channel) {
    // Ties go to the even neighbour: 5 gives 2, 7 gives 4.
    return Round(static_cast<long double>(channel) * 0.5L);
}

} // namespace tessaly
