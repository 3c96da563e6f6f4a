#pragma once
// A TextRenderer that records what the caption asks for and paints only the opaque box
// (one pixel per character column), so renderer tests do not depend on installed fonts.

#include <string>
#include <vector>

#include "core/surface.h"
#include "core/textrenderer.h"

namespace tessaly::testing {

struct TextCall {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    LogFont font;
    Rgb foreground;
    Rgb background;
    Rect clip;
};

class FakeTextRenderer : public TextRenderer {
public:
    void textOut(Surface& surface, int32_t x, int32_t y, std::string_view text,
                 const LogFont& font, Rgb foreground, Rgb background) override {
        calls.push_back(TextCall{x, y, std::string(text), font, foreground, background,
                                 surface.clip()});
        if (text.empty()) {
            return;
        }
        // Box of width * length by height in the background, a foreground row in its middle.
        const int32_t w = font.width * static_cast<int32_t>(text.size());
        surface.fillRect(Rect{x, y, x + w, y + font.height}, background);
        surface.fillRect(Rect{x, y + font.height / 2, x + w, y + font.height / 2 + 1},
                         foreground);
    }
    std::vector<TextCall> calls;
};

} // namespace tessaly::testing
