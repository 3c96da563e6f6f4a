#pragma once
// drawbutton, drawbuttonpressed, drawtext and redrawcaption: the button and its caption
// drawn pixel by pixel into a surface in preview coordinates.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "core/render/buttondesign.h"
#include "core/render/logfont.h"
#include "core/render/renderstate.h"

namespace tessaly {

class Surface;
class TextRenderer;

class ButtonRenderer {
public:
    /// Centre of the button in preview coordinates.
    static constexpr int32_t kCentreX = 240;
    static constexpr int32_t kCentreY = 90;
    /// The rectangle mode 0 clears; it holds every button the sliders allow.
    static constexpr Rect kPreviewArea{130, 10, 352, 176};

    /// All references must outlive the renderer. target is the surface a full render
    /// "obtains": it becomes state.current with its clip reset.
    ButtonRenderer(const ButtonDesign& design, RenderState& state, Surface& target,
                   TextRenderer& text);

    /// Normal look. mode 0 clears the preview area first, mode 1 only the erase
    /// rectangle of the last button (used when only the colour changed).
    void drawbutton(int mode);
    /// Pressed look, mirrored through the centre; sets pressedshown.
    void drawbuttonpressed();
    /// Caption on the current surface: mode 0 as on the normal button, 1 pressed.
    /// Narrows the surface's clip to the face rectangle; the clip stays until the next
    /// full render. Draws nothing before the first full render.
    void drawtext(int mode);
    /// Fills the face with the button colour and draws the caption in mode 0.
    void redrawcaption();

    /// The logical font drawtext draws design's caption with.
    static LogFont captionFont(const ButtonDesign& design);
    /// The caption text drawtext draws, in UTF-8: the part of the caption that fits the
    /// drawing's buffer, ending at a NUL.
    static std::string drawnCaption(const ButtonDesign& design);

    /// left0 and top0: the button's pixel (c, r), 1-based, lies at (left0 + c, top0 + r).
    static int32_t left0(uint32_t width) { return kCentreX - static_cast<int32_t>(width / 2); }
    static int32_t top0(uint32_t height) { return kCentreY - static_cast<int32_t>(height / 2); }
    /// The button rectangle: columns left0 + 1 .. left0 + W, rows top0 + 1 .. top0 + H.
    static Rect buttonRect(uint32_t width, uint32_t height);
    /// From (left0 + depth, top0 + depth) to (left0 + W - depth, top0 + H - depth).
    static Rect faceRect(const ButtonDesign& design);
    /// The last button's rectangle grown by 5 pixels on every side.
    static Rect eraseRect(uint32_t lastwidth, uint32_t lastheight);

    /// The characters of the drawn caption that no installed face has (each drawn as the
    /// face's missing-glyph box), once each in order of appearance; empty without a
    /// caption.
    static std::vector<char32_t> missingCharacters(const ButtonDesign& design, TextRenderer& text);

private:
    void renderNormal(Surface& s);
    void renderPressed(Surface& s);

    const ButtonDesign& design_;
    RenderState& state_;
    Surface& target_;
    TextRenderer& text_;
};

} // namespace tessaly
