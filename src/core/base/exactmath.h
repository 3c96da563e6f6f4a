#pragma once
// Extended-precision arithmetic shared by the shader, the caption and the window.
// Every formula is evaluated in x87 80-bit extended precision, in the order it is
// written, with decimal constants as their nearest extended value (0.01L, 0.3L, ...),
// and rounded half to even. Results must match the original program bit for bit.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tessaly {

static_assert(LDBL_MANT_DIG == 64, "Tessaly's arithmetic needs the 80-bit extended long double");

/// Rounds to the nearest integer, ties to even (the default FE_TONEAREST mode), exactly
/// as std::nearbyintl. Below 2^62 in magnitude the x87 addition of 1.5 * 2^63 does the
/// rounding itself: the sum lies in [2^63, 2^64), where the 64-bit mantissa has no
/// fraction bit left, so it is rounded in the current mode to an integer whose parity is
/// the value's (1.5 * 2^63 is even); subtracting the constant again is exact. That costs
/// two additions instead of the library call, which saves and restores the whole
/// floating-point environment (about 40 times slower, and the shader rounds per pixel).
/// The difference is an integer, so converting it in the current mode (llrintl) is exact;
/// a cast would switch the x87 unit to truncation and back around each conversion, which
/// stalls the pipeline. Larger values, infinities and NaN go to std::nearbyintl.
inline int64_t Round(long double value) {
    constexpr long double kShift = 0x1.8p63L;
    if (value > -0x1p62L && value < 0x1p62L) {
        const long double shifted = value + kShift;
        return static_cast<int64_t>(__builtin_llrintl(shifted - kShift));
    }
    return static_cast<int64_t>(std::nearbyintl(value));
}

/// depth = Round(((height * 0.5) * percent) * 0.01), without any cap.
int32_t depthFromPercent(uint32_t height, int32_t percent);

/// As depthFromPercent, then capped at width div 2 (what every slider edit does).
int32_t cappedDepthFromPercent(uint32_t width, uint32_t height, int32_t percent);

/// The depth percentage shown after opening a button file:
/// Round((depth * 100) / (height * 0.5)), depth * 100 being a 32-bit product.
/// Empty when the value is undefined: height 0, or depth * 100 outside 32 bits.
/// A quotient beyond 32 bits (only height 1 gives one, up to 4294967294) is held at the
/// nearest 32-bit value: the read-out shows it and the slider stands at its end anyway.
std::optional<int32_t> percentFromDepth(int32_t depth, uint32_t height);

/// Caption offset in pixels: Round(((percent * 0.01) * 0.5) * extent).
int32_t captionOffset(int32_t percent, uint32_t extent);

/// Round(channel * 0.5): the pressed look's half colour.
int64_t halfChannel(int64_t channel);

} // namespace tessaly
