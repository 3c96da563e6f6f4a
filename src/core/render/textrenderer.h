#pragma once
// The text output operation the caption needs of a surface: Windows' TextOut with the
// default top-left alignment and, unless told otherwise, an opaque background; and the
// measurement placement and fitting need before drawing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/rgb.h"
#include "core/render/logfont.h"

namespace tessaly {

class Surface;

class TextRenderer {
public:
    virtual ~TextRenderer() = default;

    /// Whether textOut fills the caption's cells with the background colour first.
    enum class Box {
        Opaque, ///< the box [x, x + advance) x [y, y + cell height) in background
        None,   ///< no box: the glyphs go straight over what the surface holds (a texture)
    };

    /// The colours of colour glyphs (emoji), which foreground does not paint.
    enum class Tone {
        Normal,  ///< as the font has them
        Pressed, ///< darkened as the pressed look darkens the caption colour: each
                 ///< channel Round(channel x 0.5), half to even
    };

    /// Draws text (UTF-8; a malformed sequence counts as U+FFFD) with the top-left corner
    /// of its first character cell at (x, y), in pixels of the surface: first the box (see
    /// Box), then the glyphs (and underline) in foreground; colour glyphs keep their own
    /// colours (see Tone). Everything is confined to the surface's clip. An empty text
    /// draws nothing at all. The renderer keeps nothing of text or surface.
    virtual void textOut(Surface& surface, int32_t x, int32_t y, std::string_view text,
                         const LogFont& font, Rgb foreground, Rgb background, Box box = Box::Opaque,
                         Tone tone = Tone::Normal) = 0;

    /// What textOut would draw for text, without drawing it.
    struct Measure {
        /// The shaped text's advance width in pixels: the width of the opaque box.
        int64_t advance = 0;
        /// The code points no face has (each drawn as the missing-glyph box), once each in
        /// the order of their first appearance in text.
        std::vector<char32_t> missing;
    };
    virtual Measure measure(std::string_view text, const LogFont& font) = 0;
};

} // namespace tessaly
