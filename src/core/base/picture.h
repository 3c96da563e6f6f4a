#pragma once
// An exported picture: the pixels copied out of the preview, as 8-bit red, green and blue
// samples, the form every picture writer takes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/rgb.h"

namespace tessaly {

struct Picture {
    uint32_t width = 0;  ///< pixels
    uint32_t height = 0; ///< pixels
    /// Three bytes per pixel (red, green, blue), rows from top to bottom, no padding:
    /// width * height * 3 bytes.
    std::vector<uint8_t> rgb;

    Picture() = default;
    Picture(uint32_t w, uint32_t h)
        : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}

    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 3; }
    const uint8_t* row(uint32_t y) const { return rgb.data() + y * rowBytes(); }
    uint8_t* row(uint32_t y) { return rgb.data() + y * rowBytes(); }

    /// The pixel in column x, row y, both counted from 0; must lie inside the picture.
    Rgb pixel(uint32_t x, uint32_t y) const {
        const uint8_t* p = row(y) + static_cast<std::size_t>(x) * 3;
        return Rgb{p[0], p[1], p[2]};
    }

    bool operator==(const Picture&) const = default;
};

} // namespace tessaly
