#pragma once
// The text output operation the caption needs of a surface: Windows' TextOut with the
// default top-left alignment and an opaque background.

#include <cstdint>
#include <string_view>

#include "core/logfont.h"
#include "core/rgb.h"

namespace tessaly {

class Surface;

class TextRenderer {
public:
    virtual ~TextRenderer() = default;

    /// Draws text (Windows-1252 bytes) with the top-left corner of its first character
    /// cell at (x, y): first the opaque box [x, x + advance sum) x [y, y + cell height) in
    /// background, then the glyphs (and underline) in foreground. Everything is confined
    /// to the surface's clip. An empty text draws nothing at all.
    virtual void textOut(Surface& surface, int32_t x, int32_t y, std::string_view text,
                         const LogFont& font, Rgb foreground, Rgb background) = 0;
};

} // namespace tessaly
