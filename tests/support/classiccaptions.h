#pragma once
// A few hundred random Windows-1252 captions (every byte from 0x20 up, the five without a
// character and the soft hyphen included) in random sizes, widths and styles, each drawn
// on a surface of its own and reduced to a hash of its pixels. The drawing they were
// recorded from, glyph by glyph without shaping, wrote tests/data/classic-captions.hash;
// the test ClassicCaptions checks that the shaped drawing gives the same pixels.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "core/base/rgb.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"

namespace tessaly::testing {

struct ClassicCaption {
    std::string bytes; ///< Windows-1252
    LogFont font;
};

/// The captions: the same on every machine (mt19937's output is fixed by the standard;
/// no distribution object is used).
inline std::vector<ClassicCaption> classicCaptions(std::size_t count = 300) {
    std::mt19937 random(20270102u);
    auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<ClassicCaption> captions;
    for (std::size_t i = 0; i < count; ++i) {
        ClassicCaption c;
        const uint32_t length = 1 + below(24);
        for (uint32_t k = 0; k < length; ++k) {
            // Half printable ASCII, half the upper half, so accents and symbols are common.
            const uint32_t byte = below(2) == 0 ? 0x20 + below(0x5F) : 0x80 + below(0x80);
            c.bytes += static_cast<char>(byte);
        }
        c.font.faceName = "Arial";
        c.font.height = static_cast<int32_t>(2 + below(70));
        c.font.width = below(3) == 0 ? 0 : static_cast<int32_t>(1 + below(30));
        c.font.weight = below(3) == 0 ? 700 : 400;
        c.font.italic = static_cast<uint8_t>(below(3) == 0);
        c.font.underline = static_cast<uint8_t>(below(5) == 0);
        captions.push_back(std::move(c));
    }
    return captions;
}

/// FNV-1a over the pixels of a surface after draw(surface) has drawn one caption at
/// (6, 4) with a clip that cuts its right end.
template <typename Draw> uint64_t classicCaptionHash(Draw&& draw) {
    Surface surface(Rect{0, 0, 700, 90}, Rgb{20, 120, 220});
    surface.intersectClip(Rect{2, 2, 640, 88});
    draw(surface, 6, 4, Rgb{250, 240, 10}, Rgb{90, 30, 60});
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 0; x < 700; ++x) {
            const uint32_t p = surface.pixel(x, y).argb();
            for (int shift = 0; shift < 32; shift += 8) {
                h ^= (p >> shift) & 0xFF;
                h *= 0x100000001b3ULL;
            }
        }
    }
    return h;
}

} // namespace tessaly::testing
