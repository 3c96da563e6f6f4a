#pragma once
// A TextRenderer that records what the caption asks for and paints only the opaque box
// (the average width per character), so renderer tests do not depend on installed fonts.

#include <string>
#include <vector>

#include "core/base/cp1252.h"
#include "core/render/surface.h"
#include "core/render/textrenderer.h"

namespace tessaly::testing {

struct TextCall {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    LogFont font;
    Rgb foreground;
    Rgb background;
    Rect clip;
    TextRenderer::Box box = TextRenderer::Box::Opaque;
    TextRenderer::Tone tone = TextRenderer::Tone::Normal;
};

/// The code points of UTF-8 text (a malformed sequence counts as one).
inline int32_t codePoints(std::string_view text) {
    int32_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += decodeUtf8(text, i).length) {
        ++n;
    }
    return n;
}

class FakeTextRenderer : public TextRenderer {
public:
    void textOut(Surface& surface, int32_t x, int32_t y, std::string_view text, const LogFont& font,
                 Rgb foreground, Rgb background, Box box = Box::Opaque,
                 Tone tone = Tone::Normal) override {
        calls.push_back(TextCall{x, y, std::string(text), font, foreground, background,
                                 surface.clip(), box, tone});
        if (text.empty()) {
            return;
        }
        // Box of width * length by height in the background, a foreground row in its middle.
        const int32_t w = font.width * codePoints(text);
        if (box == Box::Opaque) {
            surface.fillRect(Rect{x, y, x + w, y + font.height}, background);
        }
        surface.fillRect(Rect{x, y + font.height / 2, x + w, y + font.height / 2 + 1},
                         foreground);
    }
    Measure measure(std::string_view text, const LogFont& font) override {
        return Measure{int64_t(font.width) * codePoints(text), {}};
    }
    std::vector<TextCall> calls;
};

} // namespace tessaly::testing
