#pragma once
// A colour of three 8-bit channels, and the two forms the program passes it in.

#include <cstdint>

namespace tessaly {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    /// The Windows colour value red + 256 * green + 65536 * blue.
    constexpr uint32_t winColour() const {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
    }
    /// The surface's pixel form 0xFFRRGGBB (Qt's RGB32 layout).
    constexpr uint32_t argb() const {
        return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
    static constexpr Rgb fromArgb(uint32_t v) {
        return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    /// Low bytes of three wider channel values, as every colour composition takes them.
    static constexpr Rgb fromChannels(int64_t r, int64_t g, int64_t b) {
        return Rgb{uint8_t(r & 0xFF), uint8_t(g & 0xFF), uint8_t(b & 0xFF)};
    }
    constexpr bool operator==(const Rgb&) const = default;
};

/// Button-face colour used where no window palette gives one (exporter, tests):
/// the classic 3D face grey.
inline constexpr Rgb kDefaultButtonFace{192, 192, 192};

} // namespace tessaly
