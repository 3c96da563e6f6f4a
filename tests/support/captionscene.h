#pragma once
// The caption reference picture: a few captions drawn by FontTextRenderer on one font
// file, covering bilevel and gray glyphs, synthetic bold and italic, underline, a
// stretched and a squeezed average width, characters of Windows-1252 beyond ASCII (euro
// sign, accents, U+0081, the form of a byte without a character) and a caption cut by the
// clip. The test CaptionReference compares
// it with tests/data/caption-reference.png, drawn from the shipped Liberation Sans file;
// scripts/make-caption-reference writes that file again after an intended change.

#include <cstdint>
#include <string_view>

#include "core/base/picture.h"
#include "core/base/rect.h"
#include "core/base/rgb.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"

namespace tessaly::testing {

/// The pixels of a surface's bounds (from its top-left corner at 0, 0) as a picture.
inline Picture surfacePicture(const Surface& surface, const Rect& bounds) {
    Picture picture(static_cast<uint32_t>(bounds.width()), static_cast<uint32_t>(bounds.height()));
    for (int32_t y = 0; y < bounds.height(); ++y) {
        for (int32_t x = 0; x < bounds.width(); ++x) {
            const Rgb p = surface.pixel(x, y);
            uint8_t* dst = picture.row(static_cast<uint32_t>(y)) + static_cast<std::size_t>(x) * 3;
            dst[0] = p.r;
            dst[1] = p.g;
            dst[2] = p.b;
        }
    }
    return picture;
}

inline Picture drawCaptionScene(FontTextRenderer& renderer) {
    constexpr Rect kBounds{0, 0, 240, 150};
    Surface surface(kBounds, Rgb{192, 192, 192});

    struct Caption {
        int32_t x;
        int32_t y;
        std::string_view text;
        int32_t height; ///< character cell, pixels
        int32_t width;  ///< average character width, 0: natural
        int32_t weight;
        uint8_t italic;
        uint8_t underline;
        Rgb textColour;
        Rgb backColour;
    };
    static constexpr Caption kCaptions[] = {
        {4, 2, "Bilevel 12 px", 12, 0, 400, 0, 0, Rgb{0, 0, 0}, Rgb{255, 255, 255}},
        {4, 16, "Gray 24 px \u20AC \u00E9\u00FC\u00DF \u0081", 24, 0, 400, 0, 0, Rgb{255, 255, 0},
         Rgb{0, 0, 128}},
        {4, 42, "Bold Italic", 30, 0, 700, 1, 0, Rgb{128, 0, 0}, Rgb{230, 230, 200}},
        {4, 74, "Underline", 20, 14, 400, 0, 1, Rgb{0, 96, 0}, Rgb{200, 255, 200}},
        {150, 74, "narrow", 20, 5, 400, 0, 0, Rgb{0, 0, 0}, Rgb{255, 255, 255}},
    };
    for (const Caption& c : kCaptions) {
        LogFont font;
        font.faceName = "Arial";
        font.height = c.height;
        font.width = c.width;
        font.weight = c.weight;
        font.italic = c.italic;
        font.underline = c.underline;
        surface.resetClip();
        renderer.textOut(surface, c.x, c.y, c.text, font, c.textColour, c.backColour);
    }
    // A large caption cut by a clip rectangle on all four sides.
    LogFont large;
    large.faceName = "Arial";
    large.height = 60;
    large.italic = 1;
    surface.resetClip();
    surface.intersectClip(Rect{20, 100, 220, 145});
    renderer.textOut(surface, 10, 96, "WgQy", large, Rgb{255, 255, 255}, Rgb{64, 64, 160});

    return surfacePicture(surface, kBounds);
}

} // namespace tessaly::testing
