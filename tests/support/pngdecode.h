#pragma once
// Reading a PNG file back into pixels through libpng, so tests check what a loader sees
// rather than comparing encoder bytes.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/picture.h"

namespace tessaly::testing {

/// A decoded PNG as 8-bit RGBA, rows top to bottom; width 0 when it could not be read.
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(uint32_t x, uint32_t y) const {
        return rgba.data() + (std::size_t(y) * width + x) * 4;
    }
    /// The rectangle's colours, alpha dropped; must lie inside the picture.
    Picture region(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) const {
        Picture p(w, h);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* s = at(x0 + x, y0 + y);
                uint8_t* o = p.row(y) + std::size_t(x) * 3;
                o[0] = s[0];
                o[1] = s[1];
                o[2] = s[2];
            }
        }
        return p;
    }
    /// Whether every pixel of the rectangle is fully opaque.
    bool opaque(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) const {
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                if (at(x0 + x, y0 + y)[3] != 255) {
                    return false;
                }
            }
        }
        return true;
    }
};

inline DecodedPng decodePng(const std::string& bytes) {
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return out;
    }
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(pixels);
    return out;
}

} // namespace tessaly::testing
