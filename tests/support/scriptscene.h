#pragma once
// The caption picture of other scripts: captions shaped from the font subsets in
// tests/data/fonts (Liberation Sans first, then the fallback faces in a fixed order), in
// Arabic, Hebrew with digits, mixed Latin and Arabic, Devanagari, Thai, Japanese, colour
// emoji normal and pressed, a character no face has, a stretched and a bold caption. The
// test ScriptReference compares it with tests/data/caption-scripts.png;
// scripts/make-caption-reference writes that file again after an intended change.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/picture.h"
#include "core/base/rect.h"
#include "core/base/rgb.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"
#include "support/captionscene.h"

namespace tessaly::testing {

/// The font files of the scene, in fallback order, below folder data (tests/data).
inline std::vector<std::string> scriptSceneFonts(const std::string& data) {
    std::vector<std::string> files{data + "/LiberationSans-Regular.ttf"};
    for (const char* name :
         {"NotoSansArabic-Subset.ttf", "NotoSansHebrew-Subset.ttf", "NotoSansDevanagari-Subset.ttf",
          "NotoSansThai-Subset.ttf", "DroidSansFallback-Subset.ttf", "NotoColorEmoji-Subset.ttf"}) {
        files.push_back(data + "/fonts/" + name);
    }
    return files;
}

struct SceneCaption {
    int32_t x;
    int32_t y;
    std::string_view text;
    int32_t height;
    int32_t width;
    int32_t weight;
    bool pressed;
};

inline constexpr SceneCaption kScriptCaptions[] = {
    {4, 2, "\u0634\u0631\u0627\u0621 \u062D\u0641\u0638", 30, 0, 400, false},        // Arabic
    {4, 36, "\u05E9\u05DC\u05D5\u05DD 123", 30, 0, 400, false},                      // Hebrew
    {4, 70, "Save \u062D\u0641\u0638 12", 30, 0, 400, false},                        // mixed
    {4, 104, "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F", 30, 0, 400, false}, // Devanagari
    {4, 138, "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E17\u0E35\u0E48", 30, 0, 400, false},
    {4, 172, "\u8CFC\u5165 \u8A2D\u5B9A", 30, 0, 400, false},        // Japanese
    {160, 2, "OK \U0001F44D\U0001F600", 30, 0, 400, false},          // colour emoji
    {160, 36, "OK \U0001F44D\U0001F600", 30, 0, 400, true},          // pressed
    {160, 70, "a\u2603b", 30, 0, 400, false},                        // no face has the snowman
    {160, 104, "\u062D\u0641\u0638 \U0001F44D", 30, 18, 400, false}, // stretched
    {160, 138, "\u0634\u0631\u0627\u0621 \u8CFC\u5165", 24, 0, 700, false}, // synthetic bold
    {160, 172, "\u2764\uFE0F \u2764\uFE0E", 30, 0, 400, false}, // emoji and text presentation
};

inline Picture drawScriptScene(FontTextRenderer& renderer) {
    constexpr Rect kBounds{0, 0, 320, 206};
    Surface surface(kBounds, Rgb{192, 192, 192});
    for (const SceneCaption& c : kScriptCaptions) {
        LogFont font;
        font.faceName = "Arial";
        font.height = c.height;
        font.width = c.width;
        font.weight = c.weight;
        surface.resetClip();
        const Rgb text = c.pressed ? Rgb{0, 0, 64} : Rgb{0, 0, 128};
        const Rgb back = c.pressed ? Rgb{120, 120, 100} : Rgb{240, 240, 200};
        renderer.textOut(surface, c.x, c.y, c.text, font, text, back, TextRenderer::Box::Opaque,
                         c.pressed ? TextRenderer::Tone::Pressed : TextRenderer::Tone::Normal);
    }
    return surfacePicture(surface, kBounds);
}

} // namespace tessaly::testing
